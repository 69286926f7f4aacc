// The window's part in an update run, recorded: what the run said, which
// member names it listed, how often it notified the analyzers; the URL,
// mask and format 2 fields as the tests set them. And a fixture of whole
// runs with such a host against the test server.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http_test_server.h"
#include "run_test_support.h"
#include "updater/core/updaterun.h"
#include "updater/core/zipreader.h"
#include "updater/gui/httpclient.h"

namespace updater {

struct RecordingRunHost : RunHost {
    std::string url;
    std::string mask = "loto9*.txt";
    bool format2 = true;
    std::vector<std::string> texts;
    std::vector<std::string> listed;
    int notified = 0;
    int unanswered = 0;  // analyzers that give no answer to the notification
    void ShowMessage(const std::string& text) override { texts.push_back(text); }
    void NotifyAnalyzers() override { ++notified; }
    int UnansweredAnalyzers() override { return unanswered; }
    void ClearMemberNames() override { listed.clear(); }
    void AddMemberName(const std::string& name) override { listed.push_back(name); }
    std::string UrlText() override { return url; }
    std::string MaskText() override { return mask; }
    bool Format2Checked() override { return format2; }
};

// The program folder first: it points the runtime and configuration
// folders away from the user's before anything else starts.
template <typename Host>
struct RunFixture : ::testing::Test {
    ProgramFolder folder;
    HttpTestServer server;
    QtHttpClient http;
    ZipArchiveReader reader;
    Host host;
};

}  // namespace updater
