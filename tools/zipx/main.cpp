// dravix-zipx: the dravix ZIP reader on the command line.
//
//   dravix-zipx list [-O CODEPAGE] ARCHIVE [MASK]
//                                    one line per matching member, TAB-separated:
//                                    name, size, compressed size, method, ratio
//   dravix-zipx extract [-j N] [--max-size BYTES] [-O CODEPAGE] [--password-file FILE]
//                       ARCHIVE DEST [MASK]
//                                    extracts the matching members into DEST and
//                                    prints the number of files written;
//                                    -j: N members at once (default: the number
//                                    of processors; -jN as well), with the
//                                    results of one at a time; from 4 on, a
//                                    deflated member of 64 MiB and more is
//                                    itself decoded on N threads; with --max-size,
//                                    the run stops before it writes more than
//                                    BYTES; encrypted members with the password
//                                    that is the first line of FILE, or that is
//                                    asked for on the terminal (never an
//                                    argument: other users can read those)
//
//   dravix-zipx --help | --version
//
// No mask means every member. An argument that starts with "-" is an option
// (a path that does, is written ./-name). Names are printed as the reader
// reads them (UTF-8; names that are neither UTF-8 nor flagged so in CP437,
// or in the code page of -O, an iconv name such as CP866 or CP932), control
// bytes and backslashes escaped ("\033", "\n", "\\"). A member that fails is
// named on standard error with the reason ("NAME: reason", with the
// system's words for a failed write), and so is an archive that cannot be
// read at all ("cannot open ARCHIVE: reason"). Exit status: 0 when every
// member was listed or extracted, 1 when anything failed, 2 for a wrong
// command line.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/commandline.h"
#include "zip/unzip.h"

namespace {

constexpr char kUsage[] =
    "usage: dravix-zipx list [-O CODEPAGE] ARCHIVE [MASK]\n"
    "       dravix-zipx extract [-j N] [--max-size BYTES] [-O CODEPAGE] [--password-file FILE]\n"
    "                           ARCHIVE DEST [MASK]\n"
    "       dravix-zipx --help | --version\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// A name as it may reach a terminal: backslashes doubled; tab, newline and
// carriage return as \t, \n, \r; every other control byte (C0, DEL, and
// the C1 controls U+0080 to U+009F as UTF-8 encodes them) in octal.
std::string Escaped(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    const auto octal = [&out](unsigned char c) {
        const char digits[] = {'\\', static_cast<char>('0' + (c >> 6)),
                               static_cast<char>('0' + ((c >> 3) & 7)),
                               static_cast<char>('0' + (c & 7))};
        out.append(digits, sizeof digits);
    };
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            octal(c);
        } else if (c == 0xC2 && i + 1 < name.size() &&
                   (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80) {
            octal(c);
            octal(static_cast<unsigned char>(name[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Tells why the archive cannot be read at all, in one form for both
// commands; 1, the exit status.
int CannotOpen(const char* archive, const char* reason) {
    std::fprintf(stderr, "cannot open %s: %s\n", Escaped(archive).c_str(), reason);
    return 1;
}

// Whether the archive opens for reading and is no folder; if not, tells
// why (as the system says it).
bool Opens(const char* archive) {
    const int fd = ::open(archive, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        CannotOpen(archive, std::strerror(errno));
        return false;
    }
    struct stat st {};
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (folder) CannotOpen(archive, "it is a folder, not a ZIP archive");
    return !folder;
}

// --help and --version wherever they stand, and options no command knows:
// the exit status when the command line is one of those, else nothing.
std::optional<int> HelpVersionOrUnknownOption(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::fputs(common::VersionText("dravix-zipx").c_str(), stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() > 1 && arg[0] == '-' && !arg.starts_with("-j") && arg != "--max-size" &&
            arg != "-O" && arg != "--password-file") {
            std::fprintf(stderr, "dravix-zipx: unknown option %s\n", argv[i]);
            return Usage();
        }
    }
    return std::nullopt;
}

int List(const char* archive, const char* mask, std::string_view codePage) {
    if (!Opens(archive)) return 1;
    const zip::ListResult result = zip::ListArchive(
        archive, mask,
        [](int32_t, const zip::ReportRecord& record) {
            if (record.Kind != zip::RecordKind::Member) return;
            std::printf("%s\t%lld\t%lld\t%u\t%d\n", Escaped(record.DisplayName).c_str(),
                        static_cast<long long>(record.Size),
                        static_cast<long long>(record.CompressedSize),
                        static_cast<unsigned>(record.Method), static_cast<int>(record.Ratio));
        },
        codePage);
    if (result.Status != zip::ZipOk) return CannotOpen(archive, zip::StatusText(result.Status));
    return 0;
}

// A byte count: decimal digits only, within 64 bits.
std::optional<uint64_t> ParseBytes(std::string_view text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// A number of jobs: 1 to zip::kMaxJobs.
std::optional<unsigned> ParseJobs(std::string_view text) {
    const std::optional<uint64_t> jobs = ParseBytes(text);
    if (!jobs || *jobs == 0 || *jobs > zip::kMaxJobs) return std::nullopt;
    return static_cast<unsigned>(*jobs);
}

// The processors this process may run on.
unsigned Processors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// The password of a password file: its first line, without the line's end
// ("\n" or "\r\n"); nothing when the file cannot be read, the system's
// reason in `error`.
std::optional<std::string> ReadPasswordFile(const char* path, int& error) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            zip::Password::Wipe(text);
            return std::nullopt;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (n == 0 || text.find('\n') != std::string::npos) break;
    }
    ::close(fd);
    ::explicit_bzero(buffer, sizeof buffer);
    const size_t end = text.find('\n');
    std::string password = text.substr(0, end);
    zip::Password::Wipe(text);
    if (password.ends_with('\r')) password.pop_back();
    return password;
}

// Asks for the password on the terminal, without echo; nothing when there
// is no terminal to ask on (standard input is not one, or the process has
// none).
std::optional<std::string> AskPasswordOnTerminal(const char* archive) {
    if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return std::nullopt;
    termios saved{};
    const bool hidden = ::tcgetattr(tty, &saved) == 0;
    if (hidden) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSADRAIN, &quiet);  // what was typed ahead stays
    }
    const std::string prompt = "password for " + Escaped(archive) + ": ";
    (void)!::write(tty, prompt.data(), prompt.size());
    std::string password;
    bool ended = false;
    for (char c; !ended;) {
        const ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n')
            ended = true;
        else
            password += c;
    }
    if (hidden) ::tcsetattr(tty, TCSADRAIN, &saved);
    ::close(tty);
    if (password.ends_with('\r')) password.pop_back();
    return password;
}

// Statuses of the whole run, before any member was tried.
bool IsArchiveFailure(zip::ZipStatus status) {
    return status == zip::ZipNotArchive || status == zip::ZipDirectoryError ||
           status == zip::ZipFileError || status == zip::ZipMissingArgument ||
           status == zip::ZipSplitArchive || status == zip::ZipSplitPart;
}

int Extract(const char* archive, const char* dest, const char* mask,
            std::optional<uint64_t> maxSize, unsigned jobs, std::string_view codePage,
            const char* passwordFile) {
    if (!Opens(archive)) return 1;
    zip::Reader reader;
    reader.SetNameCodePage(codePage);  // known: checked with the command line
    if (passwordFile != nullptr) {
        int error = 0;
        std::optional<std::string> password = ReadPasswordFile(passwordFile, error);
        if (!password) {
            std::fprintf(stderr, "dravix-zipx: cannot read the password file %s: %s\n",
                         Escaped(passwordFile).c_str(), std::strerror(error));
            return 1;
        }
        reader.SetPassword(*password);
        zip::Password::Wipe(*password);
    }
    bool anyFailed = false;
    reader.SetHooks(
        {{},
         {},
         [&](std::string_view name, zip::ZipStatus status) {
             anyFailed = true;
             const std::string reason = status == zip::ZipEncrypted
                                            ? "encrypted: give the password with --password-file"
                                            : zip::FailureText(status, reader.MemberFailure());
             std::fprintf(stderr, "%s: %s\n", Escaped(name).c_str(), Escaped(reason).c_str());
         },
         [archive] { return AskPasswordOnTerminal(archive); }});
    const zip::ExtractResult result = reader.ExtractMatching(archive, dest, mask, maxSize, jobs);
    if (IsArchiveFailure(result.Status)) return CannotOpen(archive, zip::StatusText(result.Status));
    std::printf("%d\n", static_cast<int>(result.Files));
    return anyFailed || result.Status != zip::ZipOk || result.Failed > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // One large buffer: a listing of many members leaves in a few writes.
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (const std::optional<int> status = HelpVersionOrUnknownOption(argc, argv)) return *status;
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command != "list" && command != "extract") return Usage();
    const bool extract = command == "extract";
    int first = 2;  // of the paths and the mask, after the options
    std::optional<uint64_t> maxSize;
    std::optional<unsigned> jobs;
    std::optional<std::string_view> codePage;
    const char* passwordFile = nullptr;
    while (argc > first) {
        const std::string_view option = argv[first];
        // "-jN" is "-j N"; every other option takes the next argument.
        const bool joined = option.size() > 2 && option.starts_with("-j");
        const bool known =
            option == "-O" || (extract && (option == "--max-size" || option.starts_with("-j") ||
                                           option == "--password-file"));
        if (!known) break;
        if (!joined && argc == first + 1) return Usage();
        const std::string_view value =
            joined ? option.substr(2) : std::string_view(argv[first + 1]);
        if (option == "-O" && !codePage) {
            codePage = value;
            if (!zip::NameDecoder::IsKnownCodePage(value)) {
                std::fprintf(stderr, "dravix-zipx: unknown code page %s\n",
                             std::string(value).c_str());
                return Usage();
            }
        } else if (option == "--max-size" && !maxSize) {
            maxSize = ParseBytes(value);
            if (!maxSize) return Usage();
        } else if (option == "--password-file" && passwordFile == nullptr) {
            passwordFile = argv[first + 1];
        } else if (option.starts_with("-j") && option != "-O" && option != "--password-file" &&
                   !jobs) {
            jobs = ParseJobs(value);
            if (!jobs) return Usage();
        } else {
            return Usage();  // given twice
        }
        first += joined ? 1 : 2;
    }
    const int left = argc - first;
    // An option where the paths stand: one the command does not take.
    for (int i = first; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') return Usage();
    }
    if (!extract && (left == 1 || left == 2)) {
        return List(argv[first], left == 2 ? argv[first + 1] : "", codePage.value_or(""));
    }
    if (extract && (left == 2 || left == 3)) {
        return Extract(argv[first], argv[first + 1], left == 3 ? argv[first + 2] : "", maxSize,
                       jobs.value_or(Processors()), codePage.value_or(""), passwordFile);
    }
    return Usage();
}
