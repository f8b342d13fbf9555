/*
 * Renders message boxes for an unattended run: each box is printed as one or more lines headed by
 * its title (or a fixed prefix) and answered at once with its default button. defaultAnswer picks
 * the answer from a table, PrintableText and HeadedLines shape the printed text, and
 * WithAnswerStated replaces the closing question with the answer taken.
 */
#include "MessageBoxes.h"

#include <algorithm>
#include "StopSignals.h"

int MessageBoxes::defaultAnswer(MsgButtons buttons, int defaultButton) {
    // One row per MsgButtons value and one column per default button; two-button rows repeat their
    // last answer in the third column.
    static const int kAnswers[6][3] = {{vbOK, vbOK, vbOK},           {vbOK, vbCancel, vbCancel},
                                       {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                       {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
    const int b = static_cast<int>(buttons);
    // A default button outside 1..3 falls back to the first button, and an unknown button set
    // falls back to the OK row: YesNo with default 2 gives vbNo (7).
    const int i = (defaultButton >= 1 && defaultButton <= 3) ? defaultButton - 1 : 0;
    return kAnswers[(b >= 0 && b < 6) ? b : 0][i];
}

QString PrintableText(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        // Covers C0 controls (tab and lone CR included), DEL and C1 controls.
        if ((u < 0x20 && u != '\n') || u == 0x7F || (u >= 0x80 && u <= 0x9F)) c = QLatin1Char('?');
    }
    return out;
}

QString HeadedLines(const QString& head, const QString& text) {
    QString body = text;
    // CR LF first becomes one LF, so head "Backup" and text "a\r\nb" give "Backup: a\nBackup: b".
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    body.replace(QLatin1Char('\n'), QLatin1Char('\n') + head + QStringLiteral(": "));
    return PrintableText(head + QStringLiteral(": ") + body);
}

QString WithAnswerStated(const QString& text, int answer) {
    static const char* const kNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
    QString said = text.trimmed();
    if (said.endsWith(QLatin1Char('?'))) {
        // The asking sentence starts after the last sentence or line before it.
        qsizetype start = 0;
        for (const char* end : {". ", "! ", ": ", "\n"})
            if (const qsizetype at = said.lastIndexOf(QLatin1String(end), said.size() - 2); at >= 0)
                start = std::max(start, at + 1);
        said = said.left(start).trimmed();
    }
    // An answer outside 1..7 is named "OK".
    const char* name = answer >= 1 && answer <= 7 ? kNames[answer] : "OK";
    return (said.isEmpty() ? QString() : said + QStringLiteral("  ")) +
           QStringLiteral("Nobody answers this run: it takes \"%1\".").arg(QLatin1String(name));
}

int BatchMessageBoxes::show(const QString& text, MsgButtons buttons, MsgIcon, const QString& title, int defaultButton) {
    const int answer = defaultAnswer(buttons, defaultButton);
    // Only with a prefix does a choice lose its question; without one the text is printed as given
    // under the title.
    const bool choice = buttons != MsgButtons::OK;
    const QString line = HeadedLines(prefix_.isEmpty() ? title : prefix_,
                                     prefix_.isEmpty() || !choice ? text : WithAnswerStated(text, answer));
    if (write_) {
        write_(line);
    } else {
        // Without a writer, the line goes to standard error in the local 8-bit encoding, with its
        // line end added.
        WriteStandardStream(2, (line + QLatin1Char('\n')).toLocal8Bit());
    }
    return answer;
}
