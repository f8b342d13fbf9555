/*
 * Sends failures and questions to the message boxes in use. When there are none, it writes the
 * text on standard error and answers with the default button.
 */
#include "Reporting.h"

#include "platform/StopSignals.h"

#include "ConnectionState.h"

int ShowBox(MessageBoxes* boxes, const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
            int defaultButton) {
    if (boxes) return boxes->show(text, buttons, icon, title, defaultButton);
    WriteStandardStream(2, (HeadedLines(title, text) + QLatin1Char('\n')).toLocal8Bit());
    return MessageBoxes::defaultAnswer(buttons, defaultButton);
}

void MessageBoxReporter::report(const Failure& failure) {
    // A failure is dropped only when it is marked quiet and the run mode says no dialogs.
    if (failure.quietInQueueRun && mode_ && mode_->gBatchNoDialogs) return;
    ShowBox(boxes_ ? boxes_() : nullptr, failure.text, MsgButtons::OK, failure.icon, failure.title, 1);
}

int MessageBoxAsker::ask(const Question& question) {
    // A question with no unattended button keeps its usual default even when nobody answers.
    const bool nobody = question.unattendedButton != 0 && nobodyAnswers();
    return ShowBox(boxes_ ? boxes_() : nullptr, question.text, question.buttons, question.icon, question.title,
                   nobody ? question.unattendedButton : question.defaultButton);
}
