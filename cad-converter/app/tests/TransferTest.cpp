// The transfer against a conversion service on a loopback port.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeConversionService.h"
#include "Registry.h"
#include "TestEnvironment.h"
#include "UnitConfig.h"
#include "UnitTransfer.h"

namespace kelmoria::cadopus {
namespace {

namespace fs = std::filesystem;
using kelmoria::testing::ReadFile;
using kelmoria::testing::TempDir;
using kelmoria::testing::WriteFile;
using testing::TFakeConversionService;

// Each test gets its own service and recorders, and the transfer reports into them through the
// hooks. The transfer works on the fixture's own abort flag, so a hook can stop it midway and a
// test can see whether the flag was reset. The recorders keep growing over several transfers in
// one test unless the test clears them.
struct TTransferFixture : ::testing::Test {
  TFakeConversionService service;
  bool abort = false;
  std::vector<int> marks;
  std::vector<std::string> messages;
  int progressMax = -1;
  std::vector<int> positions;
  int pumps = 0;
  int abortAtPump = -1;  // sets the abort flag at that pump
  bool busy = false;

  TConversionServiceSettings Settings() {
    TConversionServiceSettings s;
    s.Host = service.Address();
    s.TimeoutSeconds = 5;
    return s;
  }
  TTransferHooks Hooks() {
    TTransferHooks h;
    h.ShowMark = [this](int i) { marks.push_back(i); };
    h.SetProgressMax = [this](int m) { progressMax = m; };
    h.SetProgressPosition = [this](int p) { positions.push_back(p); };
    h.ShowMessage = [this](const std::string& m) { messages.push_back(m); };
    h.ProcessMessages = [this] {
      // The old count is compared, so pumps are numbered from 0: abortAtPump = 0 stops at the
      // first call, and the default of -1 matches none.
      if (pumps++ == abortAtPump) abort = true;
    };
    h.BusyCursor = [this](bool b) { busy = b; };
    return h;
  }
  std::string Drawing(const std::string& name, const std::string& content) {
    const fs::path p = TempDir() / "drawings" / name;
    WriteFile(p, content);
    return p.string();
  }
};

TEST_F(TTransferFixture, SendsTheDrawingInChunksAndStoresTheDump) {
  std::string bytes(100000, '\0');
  // 7 is odd, so the pattern runs through all 256 byte values, zero and those above 127 included,
  // before it repeats. Handling the file as text would show up in the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string file = Drawing("Plan.dxf", bytes);
  service.Dump = "0\nSECTION\n";
  TConversionTransfer t(Settings(), Hooks(), abort);
  const std::string dump = t.ConvertOnServer(file, "geheim");

  ASSERT_FALSE(dump.empty());
  EXPECT_EQ(ReadFile(dump), "0\nSECTION\n");
  EXPECT_EQ(fs::path(dump).parent_path(), fs::path(TqvoConfig::GetTempDir()).parent_path());
  EXPECT_EQ(fs::status(dump).permissions() & fs::perms::others_all, fs::perms::none);
  const auto chunks = service.Chunks();
  // A full chunk is 40960 Base64 characters, which carry 30720 bytes. Three of them take 92160 of
  // the 100000 bytes; the remaining 7840 need 2614 groups of four characters, hence 10456. As
  // 30720 divides by 3, full chunks end without padding, and the joined text still decodes as one.
  ASSERT_EQ(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].size(), 40960u);
  EXPECT_EQ(chunks[2].size(), 40960u);
  EXPECT_EQ(chunks[3].size(), 10456u);
  EXPECT_EQ(Base64Decode(chunks[0] + chunks[1] + chunks[2] + chunks[3]), bytes);
  // The maximum is the index of the last chunk, 3 for four chunks, not their number.
  EXPECT_EQ(progressMax, 3);
  EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3, 3, 3}));
  EXPECT_EQ(marks, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(busy);

  const auto calls = service.Calls();
  EXPECT_EQ(service.Methods(), (std::vector<std::string>{"GetMaxFileSizeBytes", "GetSessionID", "\"UploadFile\"",
                                                           "\"UploadFile\"", "\"UploadFile\"", "\"UploadFile\"",
                                                           "ConvertFile", "DownloadConvertedFile"}));
  // The indices follow the method order above: 2 to 5 are the uploads, 6 is the conversion and 7
  // the download. The token comes first and the session second; an upload's chunk is not among its
  // recorded parameters.
  EXPECT_EQ(calls[2].Params, (std::vector<std::string>{"geheim", "session-1"}));
  EXPECT_EQ(calls[6].Params, (std::vector<std::string>{"geheim", "session-1", "dxf", "lisp"}));
  EXPECT_EQ(calls[7].Params, (std::vector<std::string>{"geheim", "session-1"}));
}

TEST_F(TTransferFixture, EmptyFileSendsOneEmptyChunkAndExtensionKeepsItsCase) {
  struct {
    const char* Name;
    const char* Content;
    const char* Extension;
  } cases[] = {{"leer.dxf", "", "dxf"}, {"Plan.DWG", "AC1018", "DWG"}, {"plan.dwg", "ac", "dwg"}};
  for (const auto& c : cases) {
    // A service per case keeps the call log to one conversion, so the second call from the end
    // below is ConvertFile, with the extension as its third parameter.
    TFakeConversionService own;
    TConversionServiceSettings s;
    s.Host = own.Address();
    TConversionTransfer t(s, Hooks(), abort);
    EXPECT_FALSE(t.ConvertOnServer(Drawing(c.Name, c.Content), "").empty()) << c.Name;
    const auto calls = own.Calls();
    EXPECT_EQ(own.Chunks(), std::vector<std::string>{Base64Encode(c.Content)}) << c.Name;
    EXPECT_EQ(calls[calls.size() - 2].Params.at(2), c.Extension) << c.Name;
  }
  EXPECT_EQ(progressMax, 0);
}

// A DWG has to begin with AC, and the test above shows that lower case passes too. Two bytes are
// read for this, so "xy" fails on its content while "A" fails on reading past the end. The size
// limit is inclusive: at a limit of 100, a file of 100 bytes passes and one of 101 does not.
TEST_F(TTransferFixture, SignatureAndSizeChecks) {
  struct {
    const char* Name;
    std::string Content;
    const char* Limit;
    const char* Error;  // nullptr: passes
  } cases[] = {
      {"a.dwg", "XY123", "100", "Datei ist keine DWG!"},
      {"b.DWG", "xy", "100", "Datei ist keine DWG!"},
      {"c.dxf", "XY", "100", nullptr},  // no signature check for DXF
      {"d.dwg", "A", "100", "Fehler beim Lesen der Datei (über das Dateiende hinaus)"},
      {"e.dxf", std::string(100, 'x'), "100", nullptr},  // exactly at the limit
      {"f.dxf", std::string(101, 'x'), "100", "Datei zu groß für Konvertierung!"},
  };
  for (const auto& c : cases) {
    service.MaxSizeAnswer = c.Limit;
    TConversionTransfer t(Settings(), Hooks(), abort);
    try {
      const std::string dump = t.ConvertOnServer(Drawing(c.Name, c.Content), "");
      EXPECT_EQ(c.Error, nullptr) << c.Name;
      EXPECT_FALSE(dump.empty()) << c.Name;
    } catch (const std::exception& e) {
      ASSERT_NE(c.Error, nullptr) << c.Name << ": " << e.what();
      EXPECT_STREQ(e.what(), c.Error) << c.Name;
      EXPECT_TRUE(t.DumpFile().empty());
    }
    EXPECT_FALSE(busy) << c.Name;
  }
}

// A refusal by the service is an ordinary outcome: the conversion returns an empty name and shows
// one message instead of throwing. The last row holds ERROR in capitals, letters that Base64 text
// can contain by chance, so it must pass as data while the lower-case error text is refused.
TEST_F(TTransferFixture, RefusedStepsShowTheirMessageAndLeaveNoDump) {
  struct {
    // A member pointer picks the one answer that the row replaces. The values are raw JSON, hence
    // the inner quotes.
    std::string TFakeConversionService::*Answer;
    const char* Value;
    const char* Message;  // nullptr: taken as data
  } cases[] = {
      {&TFakeConversionService::UploadAnswer, "\"nein\"", "Übertragung an Server fehlgeschlagen!"},
      {&TFakeConversionService::ConvertAnswer, "\"failed\"", "Konvertierung fehlgeschlagen"},
      {&TFakeConversionService::DownloadAnswer, "\"error: no licence\"", "Übertragung vom Server fehlgeschlagen"},
      {&TFakeConversionService::DownloadAnswer, "\"QUJDERROR\"", nullptr},
  };
  const std::string file = Drawing("Plan.dxf", "0\nEOF\n");
  for (const auto& c : cases) {
    TFakeConversionService own;
    own.*c.Answer = c.Value;
    messages.clear();
    TConversionServiceSettings s;
    s.Host = own.Address();
    TConversionTransfer t(s, Hooks(), abort);
    const std::string dump = t.ConvertOnServer(file, "");
    if (c.Message) {
      EXPECT_TRUE(dump.empty()) << c.Value;
      EXPECT_EQ(messages, std::vector<std::string>{c.Message});
    } else {
      EXPECT_FALSE(dump.empty()) << c.Value;
      EXPECT_TRUE(messages.empty());
    }
  }
}

// Each row raises the flag at one pump and checks how far the conversion got: with pump 3 the
// chunk has been sent and mark 2 shown, but ConvertFile has not been called. The transfer must
// also reset the flag, or the next conversion would stop too early.
TEST_F(TTransferFixture, AbortStopsAtEveryCheckAndClearsTheFlag) {
  // pumps: 0 after mark 1, 1 after the chunk, 2 + 3 around the pause after
  // mark 2 (the check follows the second), 4 after mark 3
  const std::string file = Drawing("Plan.dxf", "0\nEOF\n");
  struct {
    int Pump;
    std::vector<std::string> LastCalls;
    std::vector<int> Marks;
  } cases[] = {
      {0, {"GetSessionID"}, {1}},
      {1, {"\"UploadFile\""}, {1}},
      {3, {"\"UploadFile\""}, {1, 2}},
      {4, {"ConvertFile"}, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    TFakeConversionService own;
    TConversionServiceSettings s;
    s.Host = own.Address();
    marks.clear();
    // The count runs on across transfers, so without this reset a later case would be stopped at
    // the wrong pump or not at all.
    pumps = 0;
    abortAtPump = c.Pump;
    TConversionTransfer t(s, Hooks(), abort);
    EXPECT_TRUE(t.ConvertOnServer(file, "").empty()) << c.Pump;
    EXPECT_FALSE(abort) << c.Pump;
    EXPECT_EQ(own.Methods().back(), c.LastCalls.back()) << c.Pump;
    EXPECT_EQ(marks, c.Marks) << c.Pump;
  }
}

// The dump belongs to the transfer object: the next conversion removes the earlier one, even when
// it fails itself, and the destructor removes the last. A caller therefore has to read a dump
// before it converts again or lets the transfer go.
TEST_F(TTransferFixture, AFailedTransferRemovesTheEarlierDump) {
  const std::string file = Drawing("Plan.dxf", "0\nEOF\n");
  TConversionTransfer t(Settings(), Hooks(), abort);
  const std::string first = t.ConvertOnServer(file, "");
  ASSERT_TRUE(fs::exists(first));
  const std::string second = t.ConvertOnServer(file, "");
  ASSERT_TRUE(fs::exists(second));
  EXPECT_NE(first, second);
  EXPECT_FALSE(fs::exists(first));

  service.ConvertAnswer = "\"failed\"";
  EXPECT_TRUE(t.ConvertOnServer(file, "").empty());
  EXPECT_FALSE(fs::exists(second));
  EXPECT_TRUE(t.DumpFile().empty());
  // nothing under the old fixed name either
  EXPECT_FALSE(fs::exists(TqvoConfig::GetTempDir() + "entitytext.txt"));

  service.ConvertAnswer = "\"ok\"";
  std::string last;
  {
    TConversionTransfer own(Settings(), Hooks(), abort);
    last = own.ConvertOnServer(file, "");
    ASSERT_TRUE(fs::exists(last));
  }
  EXPECT_FALSE(fs::exists(last));
}

TEST_F(TTransferFixture, MissingFileShowsItsMessage) {
  TConversionTransfer t(Settings(), Hooks(), abort);
  EXPECT_TRUE(t.ConvertOnServer((TempDir() / "fehlt.dwg").string(), "").empty());
  EXPECT_EQ(messages, std::vector<std::string>{"Datei existiert nicht"});
  // The file is looked for before the service is contacted, so not even the size limit is asked
  // for.
  EXPECT_TRUE(service.Calls().empty());
}

// An answer that cannot be used throws, unlike a refusal, which only shows a message. The token
// must not turn up in the exception text, because the window puts that text on the screen.
TEST_F(TTransferFixture, BadServiceAnswersRaiseWithoutTheToken) {
  const std::string file = Drawing("Plan.dxf", std::string(5000, 'x'));
  struct {
    const char* What;
    // Runs before the transfer is built, so a row can set service and settings against each other:
    // a dump of 200000 bytes against a limit of 100000, or a delay of 2.5 s against a time-out of
    // 1 s.
    std::function<void(TFakeConversionService&, TConversionServiceSettings&)> Setup;
    const char* Message;
  } cases[] = {
      {"garbage", [](auto& f, auto&) { f.RawBody = "<html>kaputt</html>"; },
       "Ungültige Antwort des Konvertierungsdienstes!"},
      {"number for text", [](auto& f, auto&) { f.UploadAnswer = "17"; }, "Ungültige Antwort des Konvertierungsdienstes!"},
      {"limit not a number", [](auto& f, auto&) { f.MaxSizeAnswer = "\"viel\""; },
       "Ungültige Antwort des Konvertierungsdienstes!"},
      {"service error", [](auto& f, auto&) { f.RawBody = R"({"error":"Sitzung unbekannt"})"; },
       "Der Konvertierungsdienst meldet einen Fehler: Sitzung unbekannt"},
      {"over-large download",
       [](auto& f, auto& s) {
         f.Dump = std::string(200000, 'y');
         s.MaxAnswerBytes = 100000;
       },
       "Antwort des Konvertierungsdienstes zu groß!"},
      {"time-out",
       [](auto& f, auto& s) {
         f.DelayMilliseconds = 2500;
         s.TimeoutSeconds = 1;
       },
       "Verbindung zum Konvertierungsdienst fehlgeschlagen: Timeout was reached"},
  };
  for (const auto& c : cases) {
    TFakeConversionService own;
    TConversionServiceSettings s;
    s.Host = own.Address();
    c.Setup(own, s);
    TConversionTransfer t(s, Hooks(), abort);
    try {
      t.ConvertOnServer(file, "Token-4711");
      // Unlike FAIL, this does not leave the test, so the remaining rows still run.
      ADD_FAILURE() << c.What;
    } catch (const EConversionServiceError& e) {
      EXPECT_STREQ(e.what(), c.Message) << c.What;
      EXPECT_EQ(std::string(e.what()).find("Token-4711"), std::string::npos);
    }
    EXPECT_TRUE(t.DumpFile().empty());
    EXPECT_FALSE(busy);
  }
}

TEST(ConversionServiceSettings, MachineValuesAndAddresses) {
  using registry::THive;
  // Read before anything is written, so this sees the defaults: 300 seconds and no host, which
  // BaseUrl refuses.
  auto s = TConversionServiceSettings::FromRegistry();
  EXPECT_EQ(s.Host, "");
  EXPECT_EQ(s.TimeoutSeconds, 300);
  EXPECT_THROW(s.BaseUrl(), EConversionServiceError);
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceHost", "cad.example.com");
  TqvoConfig::WriteRegString(THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceToken", "t");
  TqvoConfig::WriteRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "ServiceTimeout", 20);
  TqvoConfig::WriteRegInteger(THive::HKEY_LOCAL_MACHINE, kKeyCadopus, "MaxAnswerSize", 1000);
  s = TConversionServiceSettings::FromRegistry();
  EXPECT_EQ(s.Token, "t");
  EXPECT_EQ(s.TimeoutSeconds, 20);
  EXPECT_EQ(s.MaxAnswerBytes, 1000);
  EXPECT_EQ(s.BaseUrl(), "https://cad.example.com:443/bc/BricsCadAPI.dll/");

  // Plain http is accepted here only for loopback hosts, and the whole host has to match, not just
  // its beginning. A leading https, a path or a user part is refused; for a bare host name BaseUrl
  // adds scheme, port and path itself, as checked above.
  struct {
    const char* Host;
    const char* Url;  // nullptr: refused
  } cases[] = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/bc/BricsCadAPI.dll/"},
      {"http://localhost:81", "http://localhost:81/bc/BricsCadAPI.dll/"},
      {"http://cad.example.com", nullptr},
      {"http://127.0.0.1.evil.com", nullptr},
      {"https://cad.example.com", nullptr},
      {"cad.example.com/x", nullptr},
      {"user@cad.example.com", nullptr},
  };
  for (const auto& c : cases) {
    s.Host = c.Host;
    if (c.Url)
      EXPECT_EQ(s.BaseUrl(), c.Url);
    else
      EXPECT_THROW(s.BaseUrl(), EConversionServiceError) << c.Host;
  }
}

// A token given by the client wins over the one in the settings; an empty one falls back to it.
// Index 2 is the upload of the first conversion, and the last call is the download of the second.
TEST_F(TTransferFixture, TheSettingsTokenServesWhenTheClientGivesNone) {
  auto s = Settings();
  s.Token = "aus-den-einstellungen";
  TConversionTransfer t(s, Hooks(), abort);
  t.ConvertOnServer(Drawing("a.dxf", "x"), "");
  t.ConvertOnServer(Drawing("a.dxf", "x"), "vom-client");
  const auto calls = service.Calls();
  EXPECT_EQ(calls[2].Params[0], "aus-den-einstellungen");
  EXPECT_EQ(calls.back().Params[0], "vom-client");
  EXPECT_NE(calls[1].Method, "");
}

}  // namespace
}  // namespace kelmoria::cadopus
