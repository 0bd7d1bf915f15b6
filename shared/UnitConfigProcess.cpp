// Starting other programs, the user's shell folders and the temp folder.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "AppHooks.h"
#include "UnitConfig.h"

extern char** environ;

namespace kelmoria {

using THive = registry::THive;

namespace {

// Splits a command line the way the system's own starter does: blanks
// separate, double quotes group, a backslash before a quote escapes it.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::string cur;
  bool inQuotes = false, have = false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
      cur += '"';
      have = true;
      ++i;
    } else if (c == '"') {
      inQuotes = !inQuotes;
      have = true;
    } else if ((c == ' ' || c == '\t') && !inQuotes) {
      if (have) args.push_back(cur);
      cur.clear();
      have = false;
    } else {
      cur += c;
      have = true;
    }
  }
  if (have) args.push_back(cur);
  return args;
}

bool IsProgram(const std::string& path) {
  if (path.find('/') == std::string::npos) return false;
  return ::access(path.c_str(), X_OK) == 0 && FileExists(path);
}

// An unquoted program path with blanks: take as many leading words as make
// an existing program, as the system's starter does.
void JoinProgramPath(std::vector<std::string>& args) {
  if (args.size() < 2 || IsProgram(args[0])) return;
  std::string candidate = args[0];
  for (size_t n = 1; n < args.size(); ++n) {
    candidate += " " + args[n];
    if (IsProgram(candidate)) {
      args.erase(args.begin(), args.begin() + long(n) + 1);
      args.insert(args.begin(), candidate);
      return;
    }
  }
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

std::string HomeFolder() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) throw EOSError(ENOENT, "Der Benutzerordner kann nicht bestimmt werden (HOME ist nicht gesetzt).");
  return h;
}

// The user-dirs file of the desktop names the documents folder and its
// siblings; without it the usual folder below home applies.
std::string XdgUserDir(const char* name, const char* fallback) {
  const std::string home = HomeFolder();
  const char* cfg = std::getenv("XDG_CONFIG_HOME");
  std::string file = (cfg && *cfg ? std::string(cfg) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line, key = std::string(name) + "=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v.front() == '/') {
      while (v.size() > 1 && v.back() == '/') v.pop_back();
      return v;
    }
  }
  return home + "/" + fallback;
}

std::string EnvDir(const char* var, const char* fallbackBelowHome) {
  const char* v = std::getenv(var);
  if (v && *v == '/') return v;
  return HomeFolder() + "/" + fallbackBelowHome;
}

}  // namespace

void TqvoConfig::BenutzerSetupAusführen() {
  // a counter of another type: no set-up run, the start goes on
  const int32_t global = ReadSettingOr([this] { return SetupCounterGlobal(); }, [] { return 0; });
  const int32_t lokal = ReadSettingOr([this] { return SetupCounterLokal(); }, [] { return 0; });
  if (lokal >= global) return;
  const std::string dir = ReadSettingOr([this] { return ProgrammPfad(); }, [] { return std::string(); });
  const std::string program = dir + "/" + kSetupUserProgram;
  // The set-up program raises the user's counter itself; its result does
  // not stop the start.
  if (FileExists(program)) ExecuteFileAndWait(program, "/SILENT", dir, SW_SHOWNORMAL);
}

bool TqvoConfig::LiveSupportExeExists() const {
  // asked while the main window is made: a folder of another type means none
  return FileExists(ReadSettingOr([this] { return ProgrammPfad(); }, [] { return std::string(); }) + "/" +
                    kLiveSupportProgram);
}

void TqvoConfig::LiveSupportStarten() const {
  std::string program = ProgrammPfad() + "/" + kLiveSupportProgram;
  if (!FileExists(program)) return;
  // Started on its own: the grandchild is adopted by init, so no zombie is
  // left behind and the call returns at once.
  std::vector<std::string> args{program};
  auto argv = Argv(args);
  pid_t child = ::fork();
  if (child == 0) {
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::setsid();
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  if (child > 0) ::waitpid(child, nullptr, 0);
}

bool TqvoConfig::ExecuteFileAndWait(const std::string& FileName, const std::string& Params,
                                    const std::string& DefaultDir, uint32_t /*ShowCmd*/) {
  const std::string commandLine = FileName + " " + Params;
  std::vector<std::string> args = SplitCommandLine(commandLine);
  if (args.empty()) return false;
  JoinProgramPath(args);
  auto argv = Argv(args);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!DefaultDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, DefaultDir.c_str());
  // No handles of ours reach the started program.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ProcessMessages();
  }
}

std::string TqvoConfig::GetSpecialFolderPath(int CSIDL) {
  std::string path;
  switch (CSIDL) {
    case CSIDL_DESKTOP: path = XdgUserDir("XDG_DESKTOP_DIR", "Desktop"); break;
    case CSIDL_PERSONAL: path = XdgUserDir("XDG_DOCUMENTS_DIR", "Documents"); break;
    case CSIDL_MYMUSIC: path = XdgUserDir("XDG_MUSIC_DIR", "Music"); break;
    case CSIDL_MYVIDEO: path = XdgUserDir("XDG_VIDEOS_DIR", "Videos"); break;
    case CSIDL_MYPICTURES: path = XdgUserDir("XDG_PICTURES_DIR", "Pictures"); break;
    case CSIDL_APPDATA: path = EnvDir("XDG_CONFIG_HOME", ".config"); break;
    case CSIDL_LOCAL_APPDATA: path = EnvDir("XDG_DATA_HOME", ".local/share"); break;
    case CSIDL_PROFILE: path = HomeFolder(); break;
    default:
      throw EOSError(EINVAL, "Systemfehler. Code: " + std::to_string(EINVAL) +
                                 ". Unbekannter Ordnerbezeichner " + std::to_string(CSIDL) + ".");
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec)) {
    std::filesystem::create_directories(path, ec);
    if (ec) throw EOSError::FromErrno(ec.value(), path);
  }
  return path;
}

std::string TqvoConfig::GetTempDir() {
  // A folder of our own below the system's temp folder: later code writes
  // fixed file names into it, which must not be guessable by other users.
  const char* t = std::getenv("TMPDIR");
  std::string base = (t && *t == '/') ? t : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string dir = base + "/kelmoria5-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) throw EOSError::FromErrno(errno, dir);
  struct stat sb {};
  if (::lstat(dir.c_str(), &sb) != 0) throw EOSError::FromErrno(errno, dir);
  if (!S_ISDIR(sb.st_mode) || sb.st_uid != ::getuid() || (sb.st_mode & 0077) != 0)
    throw EOSError(EACCES, "Systemfehler. Code: " + std::to_string(EACCES) +
                               ". Der temporäre Ordner \"" + dir + "\" gehört nicht dem Benutzer oder ist für andere zugänglich.");
  return dir + "/";
}

}  // namespace kelmoria
