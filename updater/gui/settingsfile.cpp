#include "updater/gui/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace updater {
namespace {

QString GroupOf(int game) {
    const std::string_view stem = GameStem(kGames.at(static_cast<size_t>(game)));
    return QString::fromLatin1(stem.data(), static_cast<qsizetype>(stem.size()));
}

// A whole number from 1 to max, else the default.
int64_t Positive(const QSettings& ini, const QString& key, int64_t fallback, int64_t max) {
    bool ok = false;
    const qlonglong value = ini.value(key).toString().trimmed().toLongLong(&ok);
    return ok && value >= 1 && value <= max ? value : fallback;
}

std::string Text(const QSettings& ini, const QString& key) {
    return ini.value(key).toString().trimmed().toStdString();
}

constexpr int64_t kMinuteMs = 60'000;

void WriteLastUpdate(QSettings& ini, int game, const LastUpdate& last) {
    const QString group = GroupOf(game) + '/';
    ini.setValue(group + "lastUpdate", QString::fromStdString(last.when));
    ini.setValue(group + "lastUpdateDraws", QString::number(last.draws));
    ini.setValue(group + "lastUpdateNewest",
                 QString::fromStdString(last.newestNumber + " " + last.newestDate));
}

}  // namespace

LastUpdate LastUpdateNow(const ConvertSummary& summary) {
    LastUpdate last;
    last.when =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
    last.draws = summary.draws;
    last.newestNumber = summary.newestNumber;
    last.newestDate = summary.newestDate;
    return last;
}

QString SettingsFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/dravix/updater.conf");
}

Settings LoadSettings(const QString& path) {
    Settings settings;
    if (!QFileInfo(path).isFile()) return settings;
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return settings;

    if (const std::string base = Text(ini, "baseUrl"); !base.empty()) settings.baseUrl = base;
    if (const QString format2 = ini.value("format2").toString(); format2 == "false")
        settings.format2 = false;
    Limits& limits = settings.limits;
    limits.maxDownloadBytes =
        Positive(ini, "limits/downloadMaxMiB", limits.maxDownloadBytes / kMiB, 1 << 20) * kMiB;
    limits.maxExtractBytes =
        Positive(ini, "limits/extractMaxMiB", limits.maxExtractBytes / kMiB, 1 << 20) * kMiB;
    limits.maxResultBytes =
        Positive(ini, "limits/drawFileMaxMiB", limits.maxResultBytes / kMiB, 1 << 20) * kMiB;
    limits.downloadDeadlineMs = Positive(ini, "limits/downloadDeadlineMinutes",
                                         limits.downloadDeadlineMs / kMinuteMs, 24 * 60) *
                                kMinuteMs;

    for (int game = 0; game < kGameCount; ++game) {
        const QString group = GroupOf(game) + '/';
        GameSource& source = settings.games[static_cast<size_t>(game)];
        source.archiveUrl = Text(ini, group + "archiveUrl");
        source.memberMask = Text(ini, group + "memberMask");
        LastUpdate last;
        last.when = Text(ini, group + "lastUpdate");
        if (last.when.empty()) continue;
        last.draws = Positive(ini, group + "lastUpdateDraws", 0, INT64_MAX);
        const QStringList newest = ini.value(group + "lastUpdateNewest").toString().split(' ');
        if (newest.size() == 2) {
            last.newestNumber = newest[0].toStdString();
            last.newestDate = newest[1].toStdString();
        }
        settings.lastUpdates[static_cast<size_t>(game)] = last;
    }
    return settings;
}

bool SaveSettings(const Settings& settings, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue("baseUrl", QString::fromStdString(settings.baseUrl));
    ini.setValue("format2", settings.format2 ? "true" : "false");
    const Limits& limits = settings.limits;
    ini.setValue("limits/downloadMaxMiB", QString::number(limits.maxDownloadBytes / kMiB));
    ini.setValue("limits/downloadDeadlineMinutes",
                 QString::number(limits.downloadDeadlineMs / kMinuteMs));
    ini.setValue("limits/extractMaxMiB", QString::number(limits.maxExtractBytes / kMiB));
    ini.setValue("limits/drawFileMaxMiB", QString::number(limits.maxResultBytes / kMiB));
    for (int game = 0; game < kGameCount; ++game) {
        const auto index = static_cast<size_t>(game);
        const QString group = GroupOf(game) + '/';
        ini.setValue(group + "archiveUrl",
                     QString::fromStdString(settings.games[index].archiveUrl));
        ini.setValue(group + "memberMask",
                     QString::fromStdString(settings.games[index].memberMask));
        if (const auto& last = settings.lastUpdates[index]) WriteLastUpdate(ini, game, *last);
    }
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool RememberFormat2(bool format2, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSettings ini(path, QSettings::IniFormat);
    ini.setValue("format2", format2 ? "true" : "false");
    ini.sync();
    return ini.status() == QSettings::NoError;
}

bool RememberLastUpdate(int game, const LastUpdate& last, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSettings ini(path, QSettings::IniFormat);
    WriteLastUpdate(ini, game, last);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

}  // namespace updater
