/*
 * Turns spool records into the lines of a text file through a LineOut callback. Records either go
 * out whole, pass through AsaLines for *FCFC, or are placed by the page model with this class as
 * its canvas, which then calls back pageBreak, emptyLines and line. finish must come after the
 * last record to pad a paged "Text" file.
 */
#include "TextLayout.h"

#include <algorithm>

#include "SpoolFileRow.h"

std::optional<int> PageLengthOf(const QString& text) {
    const auto n = WholeNumberOf(text, 6);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

namespace {
TextLayoutOptions normalised(TextLayoutOptions o) {
    // The options cascade: fcfc needs printControl, which needs textFile, which needs the Text
    // code.
    if (o.code != ProcessCode::Text) {
        // Only the text file's pages have a length: the others end where the host's do.
        o.pageLength.reset();
        o.textFile = false;
    }
    if (!o.textFile) o.printControl = false;
    if (!o.printControl) o.fcfc = false;
    return o;
}

PageModelOptions pagesOf(const TextLayoutOptions& o) {
    // *FCFC takes AsaLines' own page options; the page length and blank-line removal are not used
    // there.
    if (o.fcfc) return AsaLines::pages();
    PageModelOptions p;
    p.pageLength = o.pageLength;
    p.layout = !o.removeBlank;
    return p;
}
}  // namespace

// o_ is declared first, so it is already normalised when pagesOf reads it.
TextLayout::TextLayout(const TextLayoutOptions& options, LineOut out)
    : o_(normalised(options)),
      out_(std::move(out)),
      pages_(pagesOf(o_)),
      asa_(out_, [this](std::string_view text) { return shown(text); }) {}

std::string TextLayout::shown(std::string_view text) const {
    return o_.textFile ? WithoutFormFeeds(text) : ShownText(text);
}

void TextLayout::record(const SpoolRecordSlot& slot) {
    if (wholeSlots())
        out_(shown(RightTrimmed(slot.whole)));
    else if (o_.fcfc)
        pages_.record(slot, asa_);
    else
        pages_.record(slot, *this);
}

void TextLayout::emptyLines(int count) {
    for (int i = 0; i < count; ++i) out_(std::string_view());
}

void TextLayout::line(std::string_view text, int, int) {
    // A record that is nothing but the office page mark must not pass for one.
    if (o_.code == ProcessCode::Office && text == "\x95") {
        // The trailing space keeps it apart from the bare mark that pageBreak writes.
        out_("\x95 ");
        return;
    }
    // Most lines have nothing to change: they go out without a copy.
    if (o_.textFile ? text.find('\f') == std::string_view::npos : !HasUnshownBytes(text)) {
        out_(text);
        return;
    }
    out_(shown(text));
}

void TextLayout::pageBreak(int rest) {
    switch (o_.code) {
        case ProcessCode::Office: out_("\x95"); break;
        case ProcessCode::FullView: {
            const size_t w = static_cast<size_t>(o_.width);
            out_(std::string_view());
            out_(std::string(w, '_'));
            // The page number is indented one column past the rule.
            out_(std::string(w + 1, ' ') + std::to_string(pages_.page() + 1));
            break;
        }
        case ProcessCode::Text:
            if (o_.pageLength) {
                // A page length fills the page with empty lines instead of a form feed.
                emptyLines(rest);
                break;
            }
            [[fallthrough]];
        default: out_("\x0c"); break;
    }
}

char AsaLines::advanceTo(int line) {
    int gap = line - last_;
    for (; gap > 3; gap -= 3) out_("-");
    last_ = line;
    return gap == 1 ? ' ' : gap == 2 ? '0' : '-';
}

void AsaLines::line(std::string_view text, int, int line) {
    char control;
    if (eject_) {
        // The eject is carried by the page's first line.
        eject_ = false;
        last_ = 1;
        if (line == 1) {
            control = '1';
        } else {
            out_("1");
            control = advanceTo(line);
        }
    } else {
        control = line == last_ ? '+' : advanceTo(line);
    }
    out_(std::string(1, control) + shown_(text));
}

void TextLayout::finish() {
    // Only the paged layout of a plain "Text" file has a last page to fill.
    if (wholeSlots() || o_.fcfc || o_.code != ProcessCode::Text) return;
    emptyLines(pages_.lastPageRest());
}
