/*
 * Answers message boxes from a queue of expected text fragments and records every box shown,
 * answered or not; a box that does not match is answered with its default button when
 * answerAllWithDefault is set, and throws otherwise.
 */
#include "ScriptedMessageBoxes.h"

ScriptedMessageBoxes& ScriptedMessageBoxes::expect(const QString& textPart, int answer) {
    script_.emplace_back(textPart, answer);
    return *this;
}

int ScriptedMessageBoxes::show(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                               int defaultButton) {
    if (onShow) onShow(text);
    int answer;
    // Only the front expectation is tried, so expectations must be queued in the order the boxes
    // appear.
    if (!script_.empty() && text.contains(script_.front().first)) {
        answer = script_.front().second;
        script_.pop_front();
    } else if (answerAllWithDefault) {
        answer = defaultAnswer(buttons, defaultButton);
    } else {
        // Recorded with answer -1 before throwing, so shown() also lists the box that failed the
        // test.
        shown_.push_back({text, title, buttons, icon, -1});
        throw UnexpectedMessageBox(("unexpected message box: " + title + ": " + text).toStdString());
    }
    shown_.push_back({text, title, buttons, icon, answer});
    return answer;
}

QStringList ScriptedMessageBoxes::texts() const {
    QStringList out;
    for (const Shown& s : shown_) out << s.text;
    return out;
}
