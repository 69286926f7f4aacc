// The settings: the URL and mask of each game, the texts of the last
// update, and the settings file: a round trip, the keys the window and the
// unattended run write, missing or damaged files and values, values over
// their bounds, files that are no regular file (never waited on, never
// written), the lock of a save, links, and the INI text against Qt's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <fstream>
#include <functional>

#include "updater/core/inifile.h"
#include "updater/core/messages.h"
#include "updater/core/settings.h"
#include "updater/gui/settingsfile.h"

namespace updater {
namespace {

// Checks how settings turn into URLs, masks and messages, and how they survive the trip through
// the file on disk. The fixture gives a file test its own temporary folder; the test puts a text
// or a special file at the path, loads or saves through it, and compares what comes back. Loading
// falls back to the defaults value by value, whereas a save that cannot be done returns false and
// leaves what was there. Further tests work on the INI text itself, in memory and against
// QSettings.
TEST(SettingsTest, UrlAndMaskOfEachGame) {
    Settings settings;
    settings.baseUrl = "http://mirror.example/lotto";  // no trailing slash
    // A game's own URL and mask win over the base URL and the built-in mask; game 3 has both,
    // while games 0 and 1 have neither and show the fallback.
    settings.games[3] = {"https://other.example/k.zip", "k*.txt"};
    EXPECT_EQ(ArchiveUrl(settings, 0), "http://mirror.example/lotto/orvia_txt.zip");
    EXPECT_EQ(MemberMask(settings, 1), "loto9*.txt");
    EXPECT_EQ(ArchiveUrl(settings, 3), "https://other.example/k.zip");
    EXPECT_EQ(MemberMask(settings, 3), "k*.txt");
    EXPECT_EQ(ArchiveUrl(Settings{}, 2), "http://www.lottery-operator.example/main/loto3_txt.zip");
}

TEST(SettingsTest, LastUpdateLine) {
    EXPECT_EQ(LastUpdateLine(1, std::nullopt), "Last update of 6x52: never");
    EXPECT_EQ(LastUpdateLine(3, LastUpdate{"2026-12-16 10:30", 1234, "1234", "12.03.2026"}),
              "Last update of 20x80: 2026-12-16 10:30, 1234 draws, newest 1234 of 12.03.2026");
}

TEST(MessagesTest, SizesAndDurationsAsAPersonReadsThem) {
    const std::pair<int64_t, const char*> sizes[] = {{0, "0 bytes"},
                                                     {900, "900 bytes"},
                                                     {kMiB, "1 MiB"},
                                                     {64 * kMiB, "64 MiB"},
                                                     {kMiB + kMiB / 2, "1.5 MiB"}};
    // A whole number of MiB is told without decimals, a fraction with one: 1,572,864 bytes are 1.5
    // MiB.
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(SizeText(bytes), text);
    EXPECT_EQ(DurationText(600'000), "10 minutes");
    EXPECT_EQ(DurationText(60'000), "1 minute");
    EXPECT_EQ(DurationText(45'000), "45 seconds");
    // Less than a second is told as 1 second, so that a short wait never reads as none.
    EXPECT_EQ(DurationText(300), "1 second");
}

TEST(MessagesTest, DeadlineAndTimeoutSayWhatToDo) {
    // The "10 minutes" expected below come from the default deadline of 600'000 ms, so a new
    // default changes this text too.
    Limits limits;
    HttpReply reply;
    reply.error = DownloadError::Deadline;
    EXPECT_EQ(DownloadMessage(reply, "http://h/x.zip", limits),
              "Error\nThe download took longer than 10 minutes and was stopped: http://h/x.zip\n"
              "Try again later, or allow more time in the settings.");
    // Only the error changes. This message names no duration and does not point to the settings,
    // since a server that falls silent is not cured by a longer deadline.
    reply.error = DownloadError::Timeout;
    EXPECT_EQ(DownloadMessage(reply, "http://h/x.zip", limits),
              "Error\nThe server stopped sending: http://h/x.zip\nTry again later.");
}

TEST(MessagesTest, WebPagesAreRecognised) {
    // Leading line breaks and spaces are skipped and the case of the tag does not matter.
    for (const char* page : {"<!DOCTYPE html><p>x", "\r\n  <HTML lang=en>", "<head><title>"})
        EXPECT_TRUE(LooksLikeHtml(page)) << page;
    // The start of a ZIP archive, an empty reply and a plain draw line must all pass as something
    // other than a page, or good downloads would be refused.
    for (const char* other : {"PK\x03\x04", "", "1 02.03.2004 5 6 7 8 9 10"})
        EXPECT_FALSE(LooksLikeHtml(other)) << other;
}

struct SettingsFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The folder "dravix" does not exist yet: a test that saves without calling Write also
        // checks that the save makes the folder.
        path = dir.filePath("dravix/updater.conf");
    }
    void Write(const std::string& text) {
        // An ofstream makes no folders, so without this the text would be lost without a word.
        QDir().mkpath(dir.filePath("dravix"));
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before the test loads it.
        std::ofstream(path.toStdString(), std::ios::binary) << text;
    }
};

TEST_F(SettingsFileTest, RoundTrip) {
    Settings settings;
    settings.baseUrl = "http://mirror.example/main/";
    settings.games[1] = {"http://x.example/l.zip", "loto*.txt"};
    // Download, extract and result size, then the deadline. The four values differ from each other
    // and from the defaults, so two swapped keys or a key that is not saved would show.
    settings.limits = {2 * kMiB, 3 * kMiB, 4 * kMiB, 5 * 60'000};
    settings.format2 = false;
    settings.lastUpdates[2] = LastUpdate{"2026-12-16 10:30", 12, "77", "01.01.2026"};
    ASSERT_TRUE(SaveSettings(settings, path));
    const Settings read = LoadSettings(path);
    EXPECT_EQ(read.baseUrl, settings.baseUrl);
    EXPECT_EQ(read.games[1].archiveUrl, "http://x.example/l.zip");
    EXPECT_EQ(read.games[1].memberMask, "loto*.txt");
    // A game without a URL of its own must read back as empty; a filled-in default here would cut
    // it off from later changes of the base URL.
    EXPECT_EQ(read.games[0].archiveUrl, "");
    EXPECT_EQ(read.limits.maxDownloadBytes, 2 * kMiB);
    EXPECT_EQ(read.limits.maxExtractBytes, 3 * kMiB);
    EXPECT_EQ(read.limits.maxResultBytes, 4 * kMiB);
    EXPECT_EQ(read.limits.downloadDeadlineMs, 5 * 60'000);
    EXPECT_FALSE(read.format2);
    ASSERT_TRUE(read.lastUpdates[2].has_value());
    // Comparing the lines covers the time, the count of draws and the newest draw at once.
    EXPECT_EQ(LastUpdateLine(2, read.lastUpdates[2]), LastUpdateLine(2, settings.lastUpdates[2]));
    EXPECT_FALSE(read.lastUpdates[1].has_value());
}

// Saves twice into a file with other keys in it. The second save must also keep what the first one
// wrote, so each has to start from the file's present text and not from defaults.
TEST_F(SettingsFileTest, RememberingTouchesOnlyItsOwnKeys) {
    Write("baseUrl=http://kept.example/main/\n[limits]\ndownloadMaxMiB=7\n");
    ASSERT_TRUE(RememberFormat2(false, path));
    ASSERT_TRUE(RememberLastUpdate(0, LastUpdate{"2026-01-01 00:00", 3, "3", "1.1.2026"}, path));
    const Settings read = LoadSettings(path);
    EXPECT_EQ(read.baseUrl, "http://kept.example/main/");
    EXPECT_EQ(read.limits.maxDownloadBytes, 7 * kMiB);
    EXPECT_FALSE(read.format2);
    ASSERT_TRUE(read.lastUpdates[0].has_value());
    EXPECT_EQ(read.lastUpdates[0]->draws, 3);
}

TEST_F(SettingsFileTest, MissingOrDamagedGivesTheDefaults) {
    const Settings defaults;
    struct Case {
        const char* name;
        std::string text;
    };
    // The garbage is given with its length because it begins with a NUL, at which a plain C string
    // would end; the 12 bytes include the literal's closing NUL. The deadline of twenty nines does
    // not fit into 64 bits, and must give the default instead of a wrapped number.
    const Case cases[] = {
        {"binary garbage", std::string("\0\xff\xfe[[[=\x01\n\x80\x81", 12)},
        {"values out of range",
         "format2=perhaps\n[limits]\ndownloadMaxMiB=-5\nextractMaxMiB=lots\ndrawFileMaxMiB=0\n"
         "downloadDeadlineMinutes=99999999999999999999\n[6x52]\nlastUpdateDraws=x\n"},
        {"an unclosed group", "[limits\ndownloadMaxMiB=3\n"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        const Settings read = LoadSettings(path);
        EXPECT_EQ(read.baseUrl, defaults.baseUrl);
        EXPECT_TRUE(read.format2);
        EXPECT_EQ(read.limits.maxDownloadBytes, 64 * kMiB);
        EXPECT_EQ(read.limits.maxExtractBytes, 256 * kMiB);
        EXPECT_EQ(read.limits.maxResultBytes, 64 * kMiB);
        // With the group left unclosed, its downloadMaxMiB=3 must not count either: the limit
        // stays at 64 MiB.
        EXPECT_EQ(read.limits.downloadDeadlineMs, 600'000);
    }
    EXPECT_EQ(LoadSettings(dir.filePath("none/updater.conf")).baseUrl, defaults.baseUrl);
    // A folder where the file should be.
    QDir().mkpath(dir.filePath("folder/updater.conf"));
    EXPECT_EQ(LoadSettings(dir.filePath("folder/updater.conf")).baseUrl, defaults.baseUrl);
}

TEST_F(SettingsFileTest, TheWaitForAnotherRunAndTheBadLinesAllowed) {
    struct Case {
        const char* text;
        // The file holds seconds and the limits milliseconds: 3600 becomes 3'600'000.
        int64_t lockWaitMs;
        int64_t maxBadLines;
    };
    // Both ends of a range are allowed, 0 to 3600 seconds and 0 to 1000000 lines. A value beyond
    // them is not cut to the nearest bound: 3601 gives the default of 10'000 ms, not 3'600'000.
    const Case cases[] = {
        {"", 10'000, 0},
        {"[limits]\nlockWaitSeconds=0\nbadLinesMax=5\n", 0, 5},
        {"[limits]\nlockWaitSeconds=3600\nbadLinesMax=1000000\n", 3'600'000, 1'000'000},
        {"[limits]\nlockWaitSeconds=3601\nbadLinesMax=-1\n", 10'000, 0},
        {"[limits]\nlockWaitSeconds=soon\nbadLinesMax=1000001\n", 10'000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(c.text);
        const Settings read = LoadSettings(path);
        EXPECT_EQ(read.limits.lockWaitMs, c.lockWaitMs);
        EXPECT_EQ(read.limits.maxBadLines, c.maxBadLines);
    }
}

TEST_F(SettingsFileTest, ValuesLongerThanTheirBoundsGiveTheDefaults) {
    const std::string longUrl = "http://x.example/" + std::string(3000, 'a');
    // Each group breaks in another place: 6x52 has a good time but an endless date of the newest
    // draw, 5x42 a time that is none, and 3x10 a draw number of 21 digits.
    Write("baseUrl=" + longUrl + "\n[6x52]\nmemberMask=" + std::string(300, '*') +
          "\narchiveUrl=" + longUrl + "\nlastUpdate=2026-01-01 10:00\nlastUpdateNewest=1 " +
          std::string(100'000, 'x') + "\n[5x42]\nlastUpdate=yesterday\n[3x10]\n" +
          "lastUpdate=2026-01-01 10:00\nlastUpdateNewest=" + std::string(21, '1') +
          " 01.01.2026\n");
    const Settings read = LoadSettings(path);
    EXPECT_EQ(read.baseUrl, Settings{}.baseUrl);
    EXPECT_EQ(read.games[1].memberMask, "");
    EXPECT_EQ(read.games[1].archiveUrl, "");
    // The time decides whether there is a last update at all. A bad newest draw only empties that
    // part, and the rest of the record stays.
    ASSERT_TRUE(read.lastUpdates[1].has_value());
    EXPECT_EQ(read.lastUpdates[1]->newestNumber, "");
    EXPECT_FALSE(read.lastUpdates[0].has_value());
    ASSERT_TRUE(read.lastUpdates[2].has_value());
    EXPECT_EQ(read.lastUpdates[2]->newestNumber, "");

    // What a run remembers is bounded too: a newest draw that is no draw's
    // number and date is not written.
    QFile::remove(path);
    ASSERT_TRUE(RememberLastUpdate(
        1, LastUpdate{"2026-01-01 10:00", 3, "1", std::string(60 << 20, 'x')}, path));
    // The date handed over is 60 MiB long; a file under 200 bytes proves that it was dropped and
    // not shortened to some large bound.
    EXPECT_LT(QFileInfo(path).size(), 200);
    // The same bound holds where a run's summary becomes a last update: 21 digits are dropped,
    // "77" is kept.
    ConvertSummary summary;
    summary.newestNumber = std::string(21, '7');
    summary.newestDate = "01.01.2026";
    EXPECT_EQ(LastUpdateOf("2026-01-01 10:00", summary).newestNumber, "");
    summary.newestNumber = "77";
    EXPECT_EQ(LastUpdateOf("2026-01-01 10:00", summary).newestNumber, "77");
}

// A settings file that is no regular file (or a link to one): the defaults
// and a warning at once, a save refused at once, the thing left as it was.
TEST_F(SettingsFileTest, NoRegularFileGivesTheDefaultsAndAWarningAndIsNeverWritten) {
    QDir().mkpath(dir.filePath("dravix"));
    const std::string file = path.toStdString();
    const std::string other = dir.filePath("other").toStdString();
    // Returns false where the user may not make device nodes; the loop below then skips the case.
    const auto device = [](const std::string& name) {
        return mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;  // a null device
    };
    struct Case {
        const char* name;
        std::function<bool()> make;
        const char* kind;
        mode_t type;  // what stays at the end of the link, or at the name
    };
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(file.c_str(), 0600) == 0; }, "is a FIFO", S_IFIFO},
        {"a folder", [&] { return mkdir(file.c_str(), 0700) == 0; }, "is a folder", S_IFDIR},
        {"a link to a FIFO",
         [&] {
             return mkfifo(other.c_str(), 0600) == 0 && symlink(other.c_str(), file.c_str()) == 0;
         },
         "is a link to a FIFO", S_IFIFO},
        {"a device", [&] { return device(file); }, "is a device", S_IFCHR},
        {"a link to a device",
         [&] { return device(other) && symlink(other.c_str(), file.c_str()) == 0; },
         "is a link to a device", S_IFCHR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes a link itself, not what it points to, and also an empty folder, so both names
        // are free before the next case is made.
        std::filesystem::remove(file);
        std::filesystem::remove(other);
        if (!c.make()) {
            // Failing to make the node is accepted from an ordinary user only; as root it fails
            // the test, so the device cases cannot drop out unseen there.
            EXPECT_EQ(getuid() != 0, true) << "could not make " << c.name;
            continue;  // a device node needs root
        }
        std::string warning;
        // Opening a FIFO to read normally blocks until a writer comes, and none ever does here: a
        // load that simply opened the file would hang the test.
        const Settings read = LoadSettings(path, &warning);
        EXPECT_EQ(read.baseUrl, Settings{}.baseUrl);
        EXPECT_EQ(warning, "Warning - settings file " + file + " " + c.kind +
                               ", not a regular file: the defaults are used.");

        std::string error;
        EXPECT_FALSE(RememberLastUpdate(1, LastUpdate{"2026-01-01 10:00", 3, "3", "1.1.2026"}, path,
                                        &error));
        // Only the start is compared, since the reason after the colon depends on the kind of
        // file.
        EXPECT_TRUE(error.starts_with("Error - the settings cannot be saved to " + file + ": "))
            << error;
        EXPECT_FALSE(SaveSettings(Settings{}, path));
        EXPECT_FALSE(RememberFormat2(false, path));
        struct stat st {};
        // stat follows links, so for a link this is the type of its target. A save that renamed a
        // new file over the name would show up here as a regular file.
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    }
    std::filesystem::remove(file);
    std::filesystem::remove(other);
}

TEST_F(SettingsFileTest, TheLockFileNamesNeverHoldASaveUp) {
    Write("format2=true\n");
    // Where Qt's settings kept their lock file: nothing of ours.
    QDir().mkpath(path + ".lock");
    // The save locks ".updater.conf.lock", with a leading dot, so a folder named
    // "updater.conf.lock" is not in its way.
    EXPECT_TRUE(RememberFormat2(false, path));
    EXPECT_FALSE(LoadSettings(path).format2);
    // The save's own lock file as a FIFO: the save fails, at once.
    const std::string lock = dir.filePath("dravix/.updater.conf.lock").toStdString();
    ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(RememberFormat2(true, path, &error));
    EXPECT_NE(error.find("lock file"), std::string::npos) << error;
    // The value is still the one of the first save: a save that gets no lock must not write.
    EXPECT_FALSE(LoadSettings(path).format2);
}

// A save killed between its temporary file and the rename leaves
// ".updater.conf.tmp-XXXXXX"; the next save removes such files, and only
// those.
TEST_F(SettingsFileTest, TemporaryFilesOfSavesThatDiedAreRemovedByTheNextSave) {
    Write("format2=true\n");
    const QString folder = dir.filePath("dravix/");
    // What marks a leftover is the settings file's name with a leading dot, ".tmp-" and six
    // letters or digits.
    const QStringList leftovers = {".updater.conf.tmp-a1B2c3", ".updater.conf.tmp-ZZZZZZ"};
    // Near misses: "notes" has five characters instead of six, the second belongs to another
    // settings file, the third lacks the leading dot.
    const QStringList others = {".updater.conf.tmp-notes", ".other.conf.tmp-a1B2c3",
                                "updater.conf.tmp-a1B2c3", "notes.txt"};
    for (const QString& name : leftovers + others)
        std::ofstream((folder + name).toStdString()) << "x";
    EXPECT_TRUE(RememberFormat2(false, path));
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(folder + name)) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFile::exists(folder + name)) << name.toStdString();
    EXPECT_FALSE(LoadSettings(path).format2);
}

// A save that replaces its file by a rename must do so at the link's target; done at the link's
// own name it would turn the link into a file and leave the real one stale.
TEST_F(SettingsFileTest, ALinkToARegularFileIsFollowedAndStays) {
    QDir().mkpath(dir.filePath("dravix"));
    const QString real = dir.filePath("real.conf");
    QFile realFile(real);
    ASSERT_TRUE(realFile.open(QIODevice::WriteOnly));
    realFile.write("baseUrl=http://kept.example/main/\n");
    realFile.close();
    ASSERT_TRUE(QFile::link(real, path));
    ASSERT_TRUE(RememberFormat2(false, path));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // Read by its real name, to show that the new value reached the target and that its other key
    // is still there.
    const Settings read = LoadSettings(real);
    EXPECT_FALSE(read.format2);
    EXPECT_EQ(read.baseUrl, "http://kept.example/main/");
}

// The settings file's text: what Qt's INI files hold reads the same, and
// what the updater writes Qt reads the same.
TEST(IniTextTest, AgreesWithQSettingsBothWays) {
    QTemporaryDir dir;
    const QString path = dir.filePath("qt.conf");
    // Values that need care in an INI file: separators and comment signs inside a URL, spaces at
    // both ends, quotes and a backslash, and a leading @, which QSettings escapes because it marks
    // its own encoded types.
    const std::pair<QString, QString> values[] = {
        {"baseUrl", "http://mirror.example/main/?a=1,b=2;c=3"},
        {"format2", "false"},
        {"limits/downloadMaxMiB", "7"},
        {"6x52/memberMask", "  loto*.txt  "},
        {"6x52/archiveUrl", "http://x.example/\"quoted\"\\back"},
        {"20x80/lastUpdateNewest", "@at 1.1.2026"},
        {"3x10/lastUpdate", ""},
    };
    {
        // The block ends the life of this QSettings, whose destructor writes pending values to the
        // file; without it the read below could find nothing.
        QSettings qt(path, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            qt.setValue(key, value);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const IniText read(file.readAll().toStdString());
    // Qt files keys without a group under [General], so "baseUrl" must be found there by its bare
    // name.
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(read.Value(key.toStdString()), value.toStdString());
    }

    IniText written;
    for (const auto& [key, value] : values)
        written.SetValue(key.toStdString(), value.toStdString());
    const QString ours = dir.filePath("ours.conf");
    QFile out(ours);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(written.Text()));
    out.close();
    // The other direction: a fresh QSettings on another file, so that no value can come from what
    // Qt wrote itself.
    const QSettings qt(ours, QSettings::IniFormat);
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(qt.value(key).toString(), value);
    }
}

TEST(IniTextTest, SettingAValueKeepsEveryOtherLine) {
    IniText ini(
        "; made by hand\n"
        "baseUrl=http://a.example/main/\n"
        "\n"
        "[limits]\n"
        "downloadMaxMiB=7 ; a comment\n"
        "unknownKey=kept\n"
        "\n"
        "[6x52]\n"
        "memberMask=\"x*.txt\"\n");
    // An unquoted semicolon ends the value, and the space before it is dropped as well.
    EXPECT_EQ(ini.Value("limits/downloadMaxMiB"), "7");
    EXPECT_EQ(ini.Value("6x52/memberMask"), "x*.txt");
    EXPECT_EQ(ini.Value("limits/nothing"), std::nullopt);
    // The whole line is written anew, so the comment behind the old value goes with it.
    ini.SetValue("limits/downloadMaxMiB", "9");
    // A new key goes behind the last key of its group, before the blank line that parts it from
    // the next group.
    ini.SetValue("limits/lockWaitSeconds", "3");
    // A key without a group has to stand before the first group header, or it would be read as
    // part of a group.
    ini.SetValue("format2", "false");
    // A group that does not exist yet is added at the end, after a blank line.
    ini.SetValue("20x80/lastUpdate", "2026-01-01 10:00");
    EXPECT_EQ(ini.Text(),
              "; made by hand\n"
              "baseUrl=http://a.example/main/\n"
              "format2=false\n"
              "\n"
              "[limits]\n"
              "downloadMaxMiB=9\n"
              "unknownKey=kept\n"
              "lockWaitSeconds=3\n"
              "\n"
              "[6x52]\n"
              "memberMask=\"x*.txt\"\n"
              "\n"
              "[20x80]\n"
              "lastUpdate=2026-01-01 10:00\n");
}

TEST(SettingsFilePathTest, InTheUsersConfigurationFolder) {
    QTemporaryDir config;
    // Has to be set before the path is asked for. It stays set for the rest of the process, so a
    // test that needs a certain settings file should pass its path, as the ones above do.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_EQ(SettingsFilePath(), config.path() + "/dravix/updater.conf");
}

}  // namespace
}  // namespace updater
