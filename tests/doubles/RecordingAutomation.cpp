/*
 * Simulates an automation layer for tests: every object and DDE conversation it hands out shares
 * one State, which appends each operation to a single log and answers it from an ordered list of
 * scripted rules. RecordedObject turns each call, property get or set and child-object request
 * into a dotted path and a log line, then lets State::run throw a scripted or missing-program
 * error or return a scripted value. A child object is named by its path, or by a Name rule's text,
 * so its own calls log under that name. Destructors log Release and DDETerminate lines when the
 * last shared reference goes.
 */
#include "RecordingAutomation.h"

#include <QMap>
#include <deque>

// Held through shared_ptr by the automation and by every object made from it, so all of them write
// to the same log and consume the same rules.
struct RecordingAutomation::State {
    struct Rule {
        enum Kind { Value, Error, Name } kind;
        QString member;
        QVariant value;
        int number = 0;
        QString text;
        // Uses left: 0 means spent, and a negative count is never decremented, so -1 answers every
        // match.
        int times = 1;
    };
    QStringList log;
    std::deque<Rule> rules;
    QMap<QString, bool> programs;  // lower-case identifier -> running
    QStringList dde;

    // The first rule of this kind that matches path and has uses left.
    Rule* match(const QString& path, Rule::Kind kind) {
        for (Rule& r : rules) {
            if (r.kind != kind || r.times == 0) continue;
            // A rule matches the whole path or its trailing dotted segments: "Find" hits
            // "word.application.Selection.Find" but neither "Selection.FindAll" nor
            // "Selection.xFind", because a dot must precede it.
            const bool hit = path.compare(r.member, Qt::CaseInsensitive) == 0 ||
                             path.endsWith(QLatin1Char('.') + r.member, Qt::CaseInsensitive);
            if (!hit) continue;
            if (r.times > 0) --r.times;
            return &r;
        }
        return nullptr;
    }
    // Logs the operation; throws when a rule says it fails, or with `missing`
    // when the program is not there; else the scripted value.
    QVariant run(const QString& path, const QString& line, const AutomationError* missing = nullptr) {
        // The line is logged before any rule is checked, so a failing operation still appears,
        // with " -> error <number>" appended by failWith.
        log << line;
        auto failWith = [&](const AutomationError& e) {
            log.last() += QStringLiteral(" -> error %1").arg(e.number);
            throw e;
        };
        // Error rules come before the missing-program error, so a scripted failure takes its
        // place; a Value rule is looked at, and a use spent, only when nothing failed, and an
        // unmatched operation returns an invalid QVariant.
        if (Rule* e = match(path, Rule::Error))
            failWith(AutomationError(e->number, e->text.isEmpty() ? QStringLiteral("Automation error") : e->text));
        if (missing) failWith(*missing);
        if (Rule* v = match(path, Rule::Value)) return v->value;
        return {};
    }
};

namespace {
using State = RecordingAutomation::State;

class RecordedObject;

QString formatArgs(const AutoArgs& args);

class RecordedObject : public AutomationObject {
public:
    RecordedObject(std::shared_ptr<State> s, QString name) : s_(std::move(s)), name_(std::move(name)) {}
    ~RecordedObject() override { s_->log << QStringLiteral("Release ") + name_; }
    const QString& name() const { return name_; }

    // For object "excel.application", Quit with no arguments logs "excel.application.Quit()" and
    // matches rules against "excel.application.Quit".
    QVariant call(const QString& member, const AutoArgs& args) override {
        const QString path = name_ + QLatin1Char('.') + member;
        return s_->run(path, path + QLatin1Char('(') + formatArgs(args) + QLatin1Char(')'));
    }
    std::shared_ptr<AutomationObject> object(const QString& member, const AutoArgs& args) override {
        const QString path = name_ + QLatin1Char('.') + member;
        // The rule path leaves the arguments out, but the child's name keeps them, so later calls
        // log as excel.application.Range("A1").Select().
        QString child = args.isEmpty() ? path : path + QLatin1Char('(') + formatArgs(args) + QLatin1Char(')');
        // The value is discarded; only a thrown error matters, and it stops the child from being
        // made.
        s_->run(path, child);
        if (State::Rule* n = s_->match(path, State::Rule::Name)) child = n->text;
        return std::make_shared<RecordedObject>(s_, child);
    }
    QVariant get(const QString& property) override {
        const QString path = name_ + QLatin1Char('.') + property;
        return s_->run(path, path);
    }
    void set(const QString& property, const QVariant& value) override {
        const QString path = name_ + QLatin1Char('.') + property;
        s_->run(path, path + QStringLiteral(" = ") + RecordingAutomation::format(value));
    }

private:
    std::shared_ptr<State> s_;
    QString name_;
};

// An object argument shows its recorded name ("<object>" for any other kind), an invalid value an
// empty slot, and a named one "Name:=value"; parts are joined by ", ".
QString formatArgs(const AutoArgs& args) {
    QStringList parts;
    for (const AutoArg& a : args) {
        QString v;
        if (a.object) {
            auto* r = dynamic_cast<RecordedObject*>(a.object.get());
            v = r ? r->name() : QStringLiteral("<object>");
        } else if (a.value.isValid()) {
            v = RecordingAutomation::format(a.value);
        }
        parts << (a.name.isEmpty() ? v : a.name + QStringLiteral(":=") + v);
    }
    return parts.join(QStringLiteral(", "));
}

class RecordedConversation : public DdeConversation {
public:
    RecordedConversation(std::shared_ptr<State> s, QString id) : s_(std::move(s)), id_(std::move(id)) {}
    ~RecordedConversation() override { s_->log << QStringLiteral("DDETerminate(%1)").arg(id_); }
    // Every command matches rules under the one path "DDEExecute", whatever it says.
    void execute(const QString& command) override {
        s_->run(QStringLiteral("DDEExecute"),
                QStringLiteral("DDEExecute(%1)").arg(RecordingAutomation::format(command)));
    }

private:
    std::shared_ptr<State> s_;
    QString id_;
};
}  // namespace

RecordingAutomation::RecordingAutomation() : state_(std::make_shared<State>()) {}
RecordingAutomation::~RecordingAutomation() = default;

QString RecordingAutomation::format(const QVariant& v) {
    // For example the string a"b gives "a""b", a list of 0 and 1 gives Array(0, 1), and an invalid
    // value gives an empty string.
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QString: {
            QString s = v.toString();
            s.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + s + QLatin1Char('"');
        }
        case QMetaType::QVariantList: {
            QStringList items;
            for (const QVariant& e : v.toList()) items << format(e);
            return QStringLiteral("Array(") + items.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        default: return v.isValid() ? v.toString() : QString();
    }
}

RecordingAutomation& RecordingAutomation::install(const QString& progId, bool running) {
    // Ids are case-folded here and on lookup, so "Excel.Application" and "excel.application" are
    // one program.
    state_->programs.insert(progId.toCaseFolded(), running);
    return *this;
}

RecordingAutomation& RecordingAutomation::installDde(const QString& application, const QString& topic) {
    state_->dde << (application + QLatin1Char('|') + topic).toCaseFolded();
    return *this;
}

RecordingAutomation& RecordingAutomation::answer(const QString& member, const QVariant& value, int times) {
    state_->rules.push_back({State::Rule::Value, member, value, 0, {}, times});
    return *this;
}

RecordingAutomation& RecordingAutomation::fail(const QString& member, int number, const QString& description,
                                               int times) {
    state_->rules.push_back({State::Rule::Error, member, {}, number, description, times});
    return *this;
}

RecordingAutomation& RecordingAutomation::name(const QString& member, const QString& objectName, int times) {
    state_->rules.push_back({State::Rule::Name, member, {}, 0, objectName, times});
    return *this;
}

std::shared_ptr<AutomationObject> RecordingAutomation::getObject(const QString& progId) {
    const AutomationError none(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
    // GetObject finds only programs installed with running true; CreateObject below needs only
    // install(). Either way the object keeps the progId as the caller spelled it.
    const bool running = state_->programs.value(progId.toCaseFolded(), false);
    state_->run(QStringLiteral("GetObject"), QStringLiteral("GetObject(, %1)").arg(format(progId)),
                running ? nullptr : &none);
    return std::make_shared<RecordedObject>(state_, progId);
}

std::shared_ptr<AutomationObject> RecordingAutomation::createObject(const QString& progId) {
    const AutomationError none(kCannotCreateObject, QStringLiteral("ActiveX component can't create object"));
    const bool installed = state_->programs.contains(progId.toCaseFolded());
    state_->run(QStringLiteral("CreateObject"), QStringLiteral("CreateObject(%1)").arg(format(progId)),
                installed ? nullptr : &none);
    return std::make_shared<RecordedObject>(state_, progId);
}

std::shared_ptr<DdeConversation> RecordingAutomation::ddeInitiate(const QString& application, const QString& topic) {
    const AutomationError none(kNoDdeAnswer, QStringLiteral("No foreign application responded to a DDE initiate"));
    const QString id = format(application) + QStringLiteral(", ") + format(topic);
    const bool there = state_->dde.contains((application + QLatin1Char('|') + topic).toCaseFolded());
    state_->run(QStringLiteral("DDEInitiate"), QStringLiteral("DDEInitiate(%1)").arg(id), there ? nullptr : &none);
    return std::make_shared<RecordedConversation>(state_, id);
}

QStringList RecordingAutomation::log() const { return state_->log; }

void RecordingAutomation::clearLog() { state_->log.clear(); }

// Plain case-sensitive substring match over the whole log, in logging order.
QStringList RecordingAutomation::logged(const QString& part) const {
    QStringList out;
    for (const QString& l : state_->log)
        if (l.contains(part)) out << l;
    return out;
}
