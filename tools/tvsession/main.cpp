// tvsession: session files (.tsf) from the command line, for scripts.
//   tvsession new FILE.tsf            write the default record
//   tvsession show FILE.tsf           every field as name=value
//   tvsession set FILE.tsf name=value ...
//   tvsession protect FILE.tsf PASSWORD / unprotect FILE.tsf PASSWORD
// Files are replaced atomically, so a failure never leaves one half-written.
#include "session/current_session.h"
#include "session/field_text.h"
#include "session/file_names.h"
#include "session/session_codec.h"
#include "session/session_file.h"
#include "session/session_password.h"

#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace telvora::session;

// These values match the exit status described at the end of kUsage.
constexpr int kExitFailure = 1; // the file could not be read or written, wrong password
constexpr int kExitUsage = 2;   // bad command line, unknown field, bad value

const char kUsage[] =
    "Usage: tvsession [OPTIONS] COMMAND FILE.tsf [ARGS...]\n"
    "Read and change Telvora session files.\n"
    "\n"
    "Commands:\n"
    "  new FILE.tsf                  write the default session (refuses an existing file\n"
    "                                unless --force)\n"
    "  show FILE.tsf                 print every field as name=value\n"
    "  set FILE.tsf NAME=VALUE...    change fields (all are checked before any is written)\n"
    "  protect FILE.tsf PASSWORD     scramble the file under PASSWORD (1..11 characters)\n"
    "  unprotect FILE.tsf PASSWORD   remove the protection\n"
    "\n"
    "Options:\n"
    "  --password PASSWORD   password of a protected file, for show and set\n"
    "  --show-secrets        show passwords instead of ***\n"
    "  --force               let new replace an existing file\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Strings are shown and set with \\\\ for a backslash and \\xNN for other bytes;\n"
    "arrays as comma-separated numbers. Exit status: 0 success, 1 the file could not be\n"
    "read or written or the password is wrong, 2 bad command line or value.\n";

struct Options {
    std::optional<std::string> password;
    bool showSecrets = false;
    bool force = false;
    std::vector<std::string> args;
};

int Fail(int code, const std::string& message) {
    std::cerr << "tvsession: " << message << "\n";
    return code;
}

// ShortRead gets fixed text because no system error goes with it. Write, create and open failures
// report strerror of the saved sysError. None gives an empty string.
std::string Reason(const FileResult& r) {
    switch (r.error) {
    case FileError::ShortRead: return "not a session file (shorter than 2103 bytes)";
    case FileError::ShortWrite:
    case FileError::CreateFailed:
    case FileError::OpenFailed: return std::strerror(r.sysError);
    case FileError::None: break;
    }
    return "";
}

// The record travels with the phone entries that follow it in the file, so Store writes them back
// and set or protect leaves the entries as they were.
struct Loaded {
    SessionRecord record;
    std::vector<PhoneEntry> entries;
};

// Reads the whole file; a protected one needs the password.
int Load(const std::string& path, const std::optional<std::string>& password, Loaded& out) {
    RecordBytes image;
    const FileResult r = ReadSessionImage(path, image, nullptr);
    if (!r.ok()) return Fail(kExitFailure, "cannot read " + path + ": " + Reason(r));
    // Protection is tested on the raw image before decoding, so a protected file without
    // --password fails with status 1. A password given for an unprotected file is ignored.
    if (image[50] == 1) {
        if (!password) return Fail(kExitFailure, path + " is password protected; give --password");
        if (!CheckSessionPassword(image, *password))
            return Fail(kExitFailure, "incorrect password for " + path);
    }
    out.record = DecodeSessionRecord(image);
    // The entries are read from the file a second time, as many as the decoded record's count.
    out.entries = ReadPhoneEntries(path, out.record.phoneEntryCount);
    return 0;
}

int Store(const std::string& path, const Loaded& s) {
    const FileResult r = WriteSessionFile(path, s.record, s.entries, nullptr);
    if (!r.ok()) return Fail(kExitFailure, "cannot write " + path + ": " + Reason(r));
    return 0;
}

int New(const Options& o) {
    if (o.args.size() != 2) return Fail(kExitUsage, "usage: tvsession new FILE.tsf");
    const std::string& path = o.args[1];
    // --force only skips this check; the default record is then written with no phone entries.
    if (!o.force && FileExists(path)) return Fail(kExitFailure, path + " exists (use --force)");
    Loaded s;
    LoadDefaultSession(s.record);
    return Store(path, s);
}

int Show(const Options& o) {
    if (o.args.size() != 2) return Fail(kExitUsage, "usage: tvsession show FILE.tsf");
    Loaded s;
    if (const int rc = Load(o.args[1], o.password, s)) return rc;
    for (const FieldInfo& f : SessionFields()) {
        std::string value = FormatField(f, s.record);
        // Only a non-empty secret is masked, so "***" against an empty value shows whether a
        // password is set without showing it.
        if (f.secret && !o.showSecrets && !value.empty()) value = "***";
        std::cout << f.name << '=' << value << '\n';
    }
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        // Each entry prints three lines with an indexed prefix, for example
        // phoneEntry[0].company=...
        const std::string n = "phoneEntry[" + std::to_string(i) + "].";
        std::cout << n << "company=" << s.entries[i].company() << '\n'
                  << n << "name=" << s.entries[i].name() << '\n'
                  << n << "number=" << s.entries[i].number() << '\n';
    }
    return 0;
}

// Fields that only other commands change: the protection, and the entry count, which
// always equals the phone entries written.
bool SetByOtherMeans(const std::string& name) {
    return name == "passwordProtected" || name == "sessionPassword" || name == "phoneEntryCount";
}

// Every NAME=VALUE changes only the record in memory, and the first bad one returns before Store,
// so "set f.tsf a=1 bogus=2" writes nothing.
int Set(const Options& o) {
    if (o.args.size() < 3) return Fail(kExitUsage, "usage: tvsession set FILE.tsf NAME=VALUE...");
    Loaded s;
    if (const int rc = Load(o.args[1], o.password, s)) return rc;
    for (std::size_t i = 2; i < o.args.size(); ++i) {
        const std::string& a = o.args[i];
        // Without '=', eq is npos and name is the whole argument, so "color" alone is reported as
        // no field "color".
        const auto eq = a.find('=');
        const std::string name = a.substr(0, eq);
        const FieldInfo* f = FindSessionField(name);
        if (eq == std::string::npos || !f) return Fail(kExitUsage, "no field \"" + name + "\"");
        if (SetByOtherMeans(name))
            return Fail(kExitUsage, name + " is changed by protect/unprotect or the phone entries");
        std::string error;
        if (!ParseField(*f, std::string_view(a).substr(eq + 1), s.record, error))
            return Fail(kExitUsage, name + ": " + error);
    }
    return Store(o.args[1], s);
}

// protect opens the file with --password, so an already protected file needs the right one just to
// be refused below. unprotect opens it with the positional PASSWORD, which must then pass the
// check in Load.
int Protect(const Options& o, bool protect) {
    const char* usage = protect ? "usage: tvsession protect FILE.tsf PASSWORD"
                                : "usage: tvsession unprotect FILE.tsf PASSWORD";
    if (o.args.size() != 3) return Fail(kExitUsage, usage);
    const std::string& password = o.args[2];
    // The upper limit is kPasswordCheckLength; the message states it as 11.
    if (protect && (password.empty() || password.size() > kPasswordCheckLength))
        return Fail(kExitUsage, "the password must have 1 to 11 characters");
    Loaded s;
    if (const int rc = Load(o.args[1], protect ? o.password : password, s)) return rc;
    if (protect && s.record.passwordProtected == 1)
        return Fail(kExitFailure, o.args[1] + " is already protected; unprotect it first");
    s.record.passwordProtected = protect ? 1 : 0;
    // Unprotecting clears the stored password text as well as the flag.
    SetText(s.record.sessionPassword, protect ? password : "");
    return Store(o.args[1], s);
}

// Parses options anywhere on the line; returns -1 to go on, else an exit status.
int ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "tvsession " << TELVORA_VERSION << "\n";
            return 0;
        }
        if (a == "--show-secrets") {
            o.showSecrets = true;
        } else if (a == "--force") {
            o.force = true;
        } else if (a == "--password" && i + 1 < argc) {
            o.password = argv[++i];
        } else if (a.rfind("--password=", 0) == 0) {
            // substr(11) drops the 11 characters of "--password=", so "--password=" alone gives an
            // empty password.
            o.password = a.substr(11);
        } else if (a.size() > 1 && a[0] == '-' && a != "--") {
            return Fail(kExitUsage, "unknown option " + a + " (see --help)");
        } else {
            o.args.push_back(a);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // 0 after help or version, 2 for a bad option, -1 to carry on to the command.
    if (const int rc = ParseOptions(argc, argv, o); rc >= 0) return rc;
    if (o.args.empty()) return Fail(kExitUsage, "no command (see --help)");
    const std::string& command = o.args[0];
    if (command == "new") return New(o);
    if (command == "show") return Show(o);
    if (command == "set") return Set(o);
    if (command == "protect") return Protect(o, true);
    if (command == "unprotect") return Protect(o, false);
    return Fail(kExitUsage, "unknown command \"" + command + "\" (see --help)");
}
