// A document saved over its target by a writer that opens the file beside
// by name (the workbook library): in a folder that others may write, a link
// another user puts at that name meanwhile is never written through.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "standins/ReplacementFile.h"
#include "tests/support/core/TransferTestSupport.h"

TEST(ReplacementFile, AWriterByNameNeverWritesThroughALinkPutAtTheNameOfTheFileBeside) {
    QTemporaryDir dir, elsewhere;
    const QString target = dir.filePath(QStringLiteral("daily.xlsx"));
    const QString victim = elsewhere.filePath(QStringLiteral("victim"));
    WriteFileBytes(target, "EARLIER WORKBOOK");
    WriteFileBytes(victim, "NOT YOURS\r\n");

    ReplacementFile part(target);
    ASSERT_TRUE(part.created()) << part.whyNot().toStdString();
    const QStringList beside = QDir(dir.path()).entryList({QStringLiteral(".swdl-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(beside.size(), 1);
    const QString partPath = dir.filePath(beside.first());
    ASSERT_TRUE(QFile::rename(partPath, dir.filePath(QStringLiteral("moved"))));
    ASSERT_TRUE(QFile::link(victim, partPath));

    FILE* f = std::fopen(part.partName().constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("NEW WORKBOOK", f);
    std::fclose(f);
    EXPECT_FALSE(part.commit());

    EXPECT_EQ(ReadFileBytes(victim), "NOT YOURS\r\n");
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(ReadFileBytes(target), "EARLIER WORKBOOK");
}
