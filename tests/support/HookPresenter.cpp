/*
 * Puts a fresh presenter double into a context, and sets a hook that fills in and confirms the
 * sign-on dialog.
 */
#include "HookPresenter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "client/app/AppContext.h"
#include "client/connection/ui/frmLogin.h"

HookPresenter& installHookPresenter(AppContext& ctx) {
    auto p = std::make_unique<HookPresenter>();
    // The reference is taken before the move, because p is empty afterwards and the context owns
    // the presenter.
    HookPresenter& ref = *p;
    ctx.run.services.presenter = std::move(p);
    return ref;
}

void answerSignOn(HookPresenter& p, const QString& user, const QString& password, bool savePassword) {
    // Replaces any earlier onModeless hook. The values are captured by copy, and any window that
    // is not a frmLogin is left alone.
    p.onModeless = [user, password, savePassword](QWidget* w) {
        auto* login = qobject_cast<frmLogin*>(w);
        if (!login) return;
        login->txtUserID->setText(user);
        login->txtPassword->setText(password);
        login->chkSavePassword->setChecked(savePassword);
        login->cmdOK->click();
    };
}
