/*
 * Writes one report part as PDF behind the PartFile interface. open sets the page from the record
 * width and starts the document with the part-file output options. With hostPages, lines are held
 * in held_ and written at each page break and at close; without it, each line is written straight
 * away. Every step is guarded: the first file error is kept and the PDF abandoned. After that,
 * lines and pages are skipped, and close abandons the PDF again and returns false.
 */
#include "PartFile.h"
#include "client/download/ProcPDF.h"
#include "client/download/VB2PDF.h"
#include "platform/Codec.h"

namespace {
// A part as a PDF document, its page chosen by the report's record width as
// "Best fit" chooses it: a host page longer than 66 lines is set tighter, on one page.
class PdfPartFile : public PartFile {
public:
    explicit PdfPartFile(bool hostPages) : hostPages_(hostPages) {}
    bool open(const QString& path, const QString& width) override {
        // A code such as " 80" trims to 80 before it is read as a number.
        UseBestFit(pdf_, width.trimmed().toInt());
        pdf_.Spacing.bestFit = hostPages_;
        pdf_.FileName = path;
        pdf_.Output = PartFileOptions(path);
        return guarded([&] { pdf_.StartPDF(); });
    }
    void line(const QString& text) override {
        if (!error_.isEmpty()) return;
        guarded([&] {
            if (hostPages_)
                held_.add() = Codec::fromUnicode(text);
            else
                pdf_.WritePDF(Codec::fromUnicode(text), true);
        });
    }
    void newPage() override {
        if (error_.isEmpty())
            guarded([&] {
                held_.write();
                pdf_.NewPage();
            });
    }
    bool close() override {
        if (!error_.isEmpty()) {
            pdf_.abandon();
            return false;
        }
        return guarded([&] {
            held_.write();
            pdf_.EndPDF();
        });
    }
    QString error() const override { return error_; }
    QString path() const override { return pdf_.writtenPath(); }

private:
    template <class F>
    bool guarded(F step) {
        return GuardedPartStep(error_, step, [this] { pdf_.abandon(); });
    }
    bool hostPages_;
    VB2PDF pdf_;
    // Declared after pdf_, so pdf_ already exists when held_ is built on it.
    HeldPdfPage held_{pdf_};
    QString error_;
};
}  // namespace

std::unique_ptr<PartFile> MakePdfPartFile(bool hostPages) { return std::make_unique<PdfPartFile>(hostPages); }
