/*
 * Path and text helpers of the converter, none keeping state between calls. The spelling functions
 * build on each other: cleaned() settles the names, absolute() puts the current folder before a
 * relative path first, and absoluteFolderOf() and linkTarget() start from those results. The
 * others ask the file system afresh at each call and report failure in what they return (false, 0,
 * an empty text or no value), not by an exception of their own. The case functions go through wide
 * characters, so letters beyond ASCII follow the locale the process has set.
 */
#include "ZevPath.h"
#include "KaString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string currentFolder()
{
  std::vector<char> buffer(4096);
  while (!::getcwd(buffer.data(), buffer.size()))
  {
    // Only a buffer too small is worth another try; on other errors, such as a current folder
    // since deleted, the root stands in.
    if (errno != ERANGE)
      return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}
} // namespace

// Keeps a stack of names: "a/./b/../c" pushes a and b, drops b at the "..", then pushes c and
// gives "a/c".
std::string ZevPath::cleaned(const std::string& path)
{
  if (path.empty())
    return path;
  const bool rooted = path.front() == '/';
  std::vector<std::string> names;
  std::size_t start = 0;
  // A start equal to the size is still taken: it gives an empty last name, which is skipped, and
  // the next start ends the loop.
  while (start <= path.size())
  {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
      end = path.size();
    const std::string name = path.substr(start, end - start);
    if (name == "..")
    {
      // A ".." with no name before it to drop is kept, so "../../a" stays as it is.
      if (!names.empty() && names.back() != "..")
        names.pop_back();
      else
        names.push_back(name);
    }
    else if (!name.empty() && name != ".")
      names.push_back(name);
    start = end + 1;
  }
  std::string result = rooted ? "/" : "";
  for (std::size_t i = 0; i < names.size(); ++i)
    result += (i ? "/" : "") + names[i];
  if (result.empty())
    return ".";
  return result;
}

std::string ZevPath::absolute(const std::string& path)
{
  if (path.empty())
    return path;
  const std::string full = path.front() == '/' ? path : currentFolder() + "/" + path;
  std::string result = cleaned(full);
  // cleaned() has dropped the trailing separator, so it is put back; the root already ends in one.
  if (path.back() == '/' && result != "/")
    result += '/';
  return result;
}

std::string ZevPath::absoluteFolderOf(const std::string& path)
{
  std::string full = absolute(path);
  // Without this "/a/b/" would give "/a/b", the entry itself, instead of "/a".
  if (full.size() > 1 && full.back() == '/')
    full.pop_back();
  const std::size_t slash = full.rfind('/');
  if (slash == std::string::npos || slash == 0)
    return "/";
  return full.substr(0, slash);
}

std::string ZevPath::fileName(const std::string& path)
{
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ZevPath::completeBaseName(const std::string& name)
{
  // The folder goes first, so that a dot in its name is not taken for an extension: "v1.2/plan"
  // gives "plan", and "a.tar.gz" gives "a.tar".
  const std::string file = fileName(name);
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string ZevPath::joined(const std::string& folder, const std::string& name)
{
  if (!name.empty() && name.front() == '/')
    return name;
  if (!folder.empty() && folder.back() == '/')
    return folder + name;
  return folder + "/" + name;
}

bool ZevPath::exists(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool ZevPath::isDir(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ZevPath::isFile(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A path that cannot be examined gives 0, the same as an empty file.
std::int64_t ZevPath::size(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

bool ZevPath::isSymLink(const std::string& path)
{
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::string ZevPath::linkTarget(const std::string& path)
{
  std::vector<char> buffer(4096);
  const ssize_t count = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (count <= 0)
    return std::string();
  // readlink() writes no terminating null, so the count sets the length. A relative target is
  // counted from the link's own folder, not from the current one.
  const std::string target(buffer.data(), static_cast<std::size_t>(count));
  std::string result = cleaned(target.front() == '/' ? target : absoluteFolderOf(path) + "/" + target);
  if (result.size() > 1 && result.back() == '/')
    result.pop_back();
  return result;
}

std::string ZevPath::canonical(const std::string& path)
{
  if (path.empty())
    return path;
  char* pResolved = ::realpath(path.c_str(), nullptr);
  if (!pResolved)
    return std::string();
  std::string result(pResolved);
  // realpath() allocated the text because it was given no buffer, so it is freed here after the
  // copy.
  std::free(pResolved);
  return result;
}

// Two paths with equal pairs lead to the same file; the device is needed because inode numbers are
// unique only within one file system.
std::optional<std::pair<unsigned long long, unsigned long long>> ZevPath::identity(const std::string& path)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return std::nullopt;
  return std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
}

bool ZevPath::makePath(const std::string& path)
{
  std::string folder = path;
  // A trailing separator would make the parent cut off below the same folder again.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  if (folder.empty())
    return false;
  if (::mkdir(folder.c_str(), 0777) == 0)
    return true;
  if (errno == EEXIST)
    return isDir(folder);
  // Only a missing parent is worth going on for. With just "a" there, "a/b/c" fails, the call for
  // "a/b" makes that folder, and "a/b/c" is tried again.
  if (errno != ENOENT)
    return false;
  const std::size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0 || !makePath(folder.substr(0, slash)))
    return false;
  // Another process may have made the folder in the meantime, which counts as success.
  return ::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && isDir(folder));
}

bool ZevPath::remove(const std::string& path)
{
  return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::string ZevPath::replaced(std::string text, const std::string& from, const std::string& to)
{
  // An empty text is found at every position, so the loop would not end.
  if (from.empty())
    return text;
  // The search goes on behind the replacement: "a" to "aa" turns "aa" into "aaaa" and stops.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string ZevPath::upper(std::string text)
{
  bool plain = true;
  for (char& c : text)
  {
    // Bytes of multibyte UTF-8 characters are all 0x80 or above, so this range never touches them;
    // plain ASCII text is finished here without the locale.
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    plain = plain && static_cast<unsigned char>(c) < 0x80;
  }
  if (plain)
    return text;
  std::wstring wide = kaUtf8ToWide(text);
  for (wchar_t& c : wide)
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return kaWideToUtf8(wide);
}

std::wstring ZevPath::folded(const std::string& text)
{
  std::wstring wide = kaUtf8ToWide(text);
  for (wchar_t& c : wide)
    c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return wide;
}

bool ZevPath::endsWithIgnoringCase(const std::string& text, const std::string& suffix)
{
  const std::wstring folded = ZevPath::folded(text);
  const std::wstring end = ZevPath::folded(suffix);
  // The sizes are compared first because the unsigned subtraction would wrap for a suffix longer
  // than the text. An empty suffix matches.
  return folded.size() >= end.size() && folded.compare(folded.size() - end.size(), end.size(), end) == 0;
}

bool ZevPath::containsIgnoringCase(const std::string& text, const std::string& part)
{
  return folded(text).find(folded(part)) != std::wstring::npos;
}
