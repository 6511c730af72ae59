// The installed desktop entry passes the desktop's own validator without a warning or hint, and
// offers the program for JPEG and BMP files with their paths.
#include <QFile>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace {

const QString kEntry = QStringLiteral(LENSORA_DESKTOP_ENTRY);

TEST(DesktopEntry, PassesDesktopFileValidateWithoutAnyMessage)
{
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral(LENSORA_DESKTOP_FILE_VALIDATE), {kEntry});
    ASSERT_TRUE(validator.waitForFinished(60000)) << "desktop-file-validate did not run";
    EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(validator.exitCode(), 0);
    EXPECT_EQ(validator.readAll().toStdString(), "");
}

TEST(DesktopEntry, TakesFilesAndNamesTheTwoPictureTypes)
{
    QFile file(kEntry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.contains("Exec=lensora %F"));
    EXPECT_TRUE(lines.contains("MimeType=image/jpeg;image/bmp;"));
}

}  // namespace
