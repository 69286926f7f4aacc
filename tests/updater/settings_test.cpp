// The settings: the URL and mask of each game, the texts of the last
// update, and the settings file: a round trip, the keys the window and the
// unattended run write, and missing or damaged files and values.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "updater/core/messages.h"
#include "updater/core/settings.h"
#include "updater/gui/settingsfile.h"

namespace updater {
namespace {

TEST(SettingsTest, UrlAndMaskOfEachGame) {
    Settings settings;
    settings.baseUrl = "http://mirror.example/lotto";  // no trailing slash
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
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(SizeText(bytes), text);
    EXPECT_EQ(DurationText(600'000), "10 minutes");
    EXPECT_EQ(DurationText(60'000), "1 minute");
    EXPECT_EQ(DurationText(45'000), "45 seconds");
    EXPECT_EQ(DurationText(300), "1 second");
}

TEST(MessagesTest, DeadlineAndTimeoutSayWhatToDo) {
    Limits limits;
    HttpReply reply;
    reply.error = DownloadError::Deadline;
    EXPECT_EQ(DownloadMessage(reply, "http://h/x.zip", limits),
              "Error\nThe download took longer than 10 minutes and was stopped: http://h/x.zip\n"
              "Try again later, or allow more time in the settings.");
    reply.error = DownloadError::Timeout;
    EXPECT_EQ(DownloadMessage(reply, "http://h/x.zip", limits),
              "Error\nThe server stopped sending: http://h/x.zip\nTry again later.");
}

TEST(MessagesTest, WebPagesAreRecognised) {
    for (const char* page : {"<!DOCTYPE html><p>x", "\r\n  <HTML lang=en>", "<head><title>"})
        EXPECT_TRUE(LooksLikeHtml(page)) << page;
    for (const char* other : {"PK\x03\x04", "", "1 02.03.2004 5 6 7 8 9 10"})
        EXPECT_FALSE(LooksLikeHtml(other)) << other;
}

struct SettingsFileTest : ::testing::Test {
    QTemporaryDir dir;
    QString path;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("dravix/updater.conf");
    }
    void Write(const std::string& text) {
        QDir().mkpath(dir.filePath("dravix"));
        std::ofstream(path.toStdString(), std::ios::binary) << text;
    }
};

TEST_F(SettingsFileTest, RoundTrip) {
    Settings settings;
    settings.baseUrl = "http://mirror.example/main/";
    settings.games[1] = {"http://x.example/l.zip", "loto*.txt"};
    settings.limits = {2 * kMiB, 3 * kMiB, 4 * kMiB, 5 * 60'000};
    settings.format2 = false;
    settings.lastUpdates[2] = LastUpdate{"2026-12-16 10:30", 12, "77", "01.01.2026"};
    ASSERT_TRUE(SaveSettings(settings, path));
    const Settings read = LoadSettings(path);
    EXPECT_EQ(read.baseUrl, settings.baseUrl);
    EXPECT_EQ(read.games[1].archiveUrl, "http://x.example/l.zip");
    EXPECT_EQ(read.games[1].memberMask, "loto*.txt");
    EXPECT_EQ(read.games[0].archiveUrl, "");
    EXPECT_EQ(read.limits.maxDownloadBytes, 2 * kMiB);
    EXPECT_EQ(read.limits.maxExtractBytes, 3 * kMiB);
    EXPECT_EQ(read.limits.maxResultBytes, 4 * kMiB);
    EXPECT_EQ(read.limits.downloadDeadlineMs, 5 * 60'000);
    EXPECT_FALSE(read.format2);
    ASSERT_TRUE(read.lastUpdates[2].has_value());
    EXPECT_EQ(LastUpdateLine(2, read.lastUpdates[2]), LastUpdateLine(2, settings.lastUpdates[2]));
    EXPECT_FALSE(read.lastUpdates[1].has_value());
}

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
        EXPECT_EQ(read.limits.downloadDeadlineMs, 600'000);
    }
    EXPECT_EQ(LoadSettings(dir.filePath("none/updater.conf")).baseUrl, defaults.baseUrl);
    // A folder where the file should be.
    QDir().mkpath(dir.filePath("folder/updater.conf"));
    EXPECT_EQ(LoadSettings(dir.filePath("folder/updater.conf")).baseUrl, defaults.baseUrl);
}

TEST(SettingsFilePathTest, InTheUsersConfigurationFolder) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    EXPECT_EQ(SettingsFilePath(), config.path() + "/dravix/updater.conf");
}

}  // namespace
}  // namespace updater
