/*
 * Gives the tests bytes written as digits, whole-file reading and writing, temporary folders,
 * paths of test media and a way to run programs. RunProcess builds on the others: the child writes
 * into files of a TempFolder, which are read back once it has ended. The folders of fixtures,
 * media and FFmpeg are fixed at compile time.
 */
#include "support/Support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Ostrel::Test {
namespace {

Bytes FromDigits(std::string_view text, size_t digitsPerByte, int base)
{
    std::string digits(text);
    std::erase(digits, ' ');
    Bytes bytes;
    for (size_t start = 0; start < digits.size(); start += digitsPerByte)
    {
        std::string byte = digits.substr(start, digitsPerByte);
        // A short last group is filled on the right: the bits 1010011 become 10100110, which is
        // 0xA6, and the hex digit c becomes c0.
        byte.resize(digitsPerByte, '0');
        bytes.push_back(static_cast<uint8_t>(std::stoi(byte, nullptr, base)));
    }
    return bytes;
}

std::string ReadText(const std::string& path)
{
    const Bytes bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

} // namespace

Bytes Hex(std::string_view digits)
{
    return FromDigits(digits, 2, 16);
}

Bytes Bits(std::string_view digits)
{
    return FromDigits(digits, 8, 2);
}

std::string Fixture(std::string_view name)
{
    std::string path = FIXTURE_FOLDER "/" + std::string(name);
    if (!std::filesystem::exists(path))
        throw std::runtime_error("no recipe has made " + path);
    return path;
}

std::string ForeignMedia(std::string_view name)
{
    std::string path = MEDIA_FOLDER "/" + std::string(name);
    return std::filesystem::exists(path) ? path : "";
}

Bytes ReadFile(const std::string& path)
{
    // file_size raises its own filesystem_error when the file doesn't exist, before the message
    // below can apply.
    Bytes bytes(std::filesystem::file_size(path));
    if (!std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes)))
        throw std::runtime_error("can't read " + path);
    return bytes;
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes)
{
    if (!std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)))
        throw std::runtime_error("can't write " + path);
}

TempFolder::TempFolder() : m_path(std::filesystem::temp_directory_path() / "dravik-test-XXXXXX")
{
    // mkdtemp replaces the six X in place, so m_path then holds the real name.
    if (!mkdtemp(m_path.data()))
        throw std::runtime_error("can't make " + m_path);
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal doesn't raise out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ProcessResult RunProcess(const std::vector<std::string>& command)
{
    const TempFolder folder;
    const std::string out = folder / "out";
    const std::string err = folder / "err";

    std::vector<char*> arguments;
    // The pointers refer to the strings of the command, which must not be empty, as its first word
    // names the program.
    for (const std::string& word : command)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Files take output of any length, whereas a pipe that nobody reads would fill up and block
    // the child while waitpid waits for it.
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
    pid_t child = 0;
    // A name without a slash, such as "genisoimage", is looked up in PATH.
    const int error = posix_spawnp(&child, arguments[0], &files, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&files);

    int status = 0;
    // The error is tested first, since without a child waitpid would get 0 and wait for any child
    // in the process group.
    if (error != 0 || waitpid(child, &status, 0) != child)
        throw std::runtime_error("can't run " + command[0]);
    // A child ended by signal 11 gives 128 + 11 = 139.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(out), ReadText(err)};
}

std::string ReferenceTool(std::string_view name)
{
    return FFMPEG_PREFIX "/bin/" + std::string(name);
}

} // namespace Ostrel::Test
