#ifndef ZEV_PATH_H
#define ZEV_PATH_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// The program's paths and texts as the system takes them: UTF-8 text, '/' between names. Absolute and cleaned
// paths are spelt the way the window has always shown them: "." and ".." resolved by name, never through
// links, doubled separators dropped.
class ZevPath
{
public:
  // "." and ".." resolved, separators single, no trailing one ("." for an empty relative path).
  static std::string cleaned(const std::string& path);
  // Absolute and cleaned, keeping a trailing separator that the path has.
  static std::string absolute(const std::string& path);
  // The absolute folder a path names its entry in.
  static std::string absoluteFolderOf(const std::string& path);
  // The part after the last separator.
  static std::string fileName(const std::string& path);
  // The name without its last extension.
  static std::string completeBaseName(const std::string& name);
  // An entry of a folder.
  static std::string joined(const std::string& folder, const std::string& name);

  // Through links.
  static bool exists(const std::string& path);
  static bool isDir(const std::string& path);
  static bool isFile(const std::string& path);
  static std::int64_t size(const std::string& path);
  // The link itself.
  static bool isSymLink(const std::string& path);
  // The absolute, cleaned target of a link; empty for no link.
  static std::string linkTarget(const std::string& path);
  // The path with every link resolved; empty when it leads nowhere.
  static std::string canonical(const std::string& path);
  // The file a path leads to (device and inode), through any links; none for a path that leads nowhere.
  static std::optional<std::pair<unsigned long long, unsigned long long>> identity(const std::string& path);

  // Makes the folder and its missing parents; true when it is a folder afterwards.
  static bool makePath(const std::string& path);
  // Removes a file or link; false when it cannot.
  static bool remove(const std::string& path);

  // Every occurrence of a text replaced, left to right (a replacement is not looked at again).
  static std::string replaced(std::string text, const std::string& from, const std::string& to);
  // Upper case (every letter the current locale knows).
  static std::string upper(std::string text);
  // The text in lower case for comparisons that ignore case (every letter the current locale knows).
  static std::wstring folded(const std::string& text);
  // Whether the text ends with the suffix, case ignored.
  static bool endsWithIgnoringCase(const std::string& text, const std::string& suffix);
  // Whether the text contains the part, case ignored.
  static bool containsIgnoringCase(const std::string& text, const std::string& part);
};

#endif
