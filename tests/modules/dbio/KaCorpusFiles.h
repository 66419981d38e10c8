#ifndef KA_CORPUS_FILES_H
#define KA_CORPUS_FILES_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

// A whole file as bytes; empty when it does not open.
inline std::string kaReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The files of one corpus folder ("dxf", "dwg"), sorted; none where the corpus is not at hand.
inline std::vector<std::filesystem::path> kaCorpusFiles(const char* kind)
{
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  const fs::path dir = fs::path(KA_CORPUS) / kind;
  if (!fs::is_directory(dir, ec))
    return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file())
      files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

#endif
