// The read floor of an ASCII DXF for the benchmarks: a minimal streaming tokenizer that splits the file
// into lines, parses each group code and each number (reals and integers by their code's range), and
// keeps nothing but a sum, so that no work is left out by the optimiser. A conversion cannot cost less.
//
// usage: dxf_tokenize FILE
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool isReal(int code) {
  return (code >= 10 && code < 60) || (code >= 110 && code < 150) || (code >= 210 && code < 240) ||
         (code >= 460 && code < 470) || (code >= 1010 && code < 1060);
}

bool isInteger(int code) {
  return (code >= 60 && code < 100) || (code >= 160 && code < 180) || (code >= 270 && code < 300) ||
         (code >= 370 && code < 390) || (code >= 400 && code < 410) || (code >= 420 && code < 430) ||
         (code >= 440 && code < 460) || (code >= 1060 && code < 1072);
}

const char* skipBlanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t'))
    ++p;
  return p;
}

struct Tally {
  std::uint64_t groups = 0;
  double reals = 0;
  std::int64_t integers = 0;
  std::uint64_t textBytes = 0;
};

// One pair of lines: the code, then its value; gives false where the code line is no number.
bool takeGroup(const char* codeLine, const char* codeEnd, const char* value, const char* valueEnd, Tally& tally) {
  const char* p = skipBlanks(codeLine, codeEnd);
  int code = 0;
  if (std::from_chars(p, codeEnd, code).ec != std::errc())
    return false;
  ++tally.groups;
  const char* v = skipBlanks(value, valueEnd);
  if (isReal(code)) {
    double real = 0;
    std::from_chars(v, valueEnd, real);
    tally.reals += real;
  } else if (isInteger(code)) {
    long long integer = 0;
    std::from_chars(v, valueEnd, integer);
    tally.integers += integer;
  } else {
    tally.textBytes += static_cast<std::uint64_t>(valueEnd - value);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // Read in blocks; a group cut by a block's end is carried over to the next.
  std::vector<char> buffer(1 << 20);
  std::size_t kept = 0;
  Tally tally;
  for (;;) {
    ssize_t got = read(fd, buffer.data() + kept, buffer.size() - kept);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    std::size_t filled = kept + static_cast<std::size_t>(got);
    const char* p = buffer.data();
    const char* end = p + filled;
    const char* groupStart = p;
    for (;;) {
      const char* codeEnd = static_cast<const char*>(std::memchr(groupStart, '\n', end - groupStart));
      if (!codeEnd)
        break;
      const char* value = codeEnd + 1;
      const char* valueEnd = static_cast<const char*>(std::memchr(value, '\n', end - value));
      if (!valueEnd)
        break;
      const char* valueStop = valueEnd > value && valueEnd[-1] == '\r' ? valueEnd - 1 : valueEnd;
      if (!takeGroup(groupStart, codeEnd, value, valueStop, tally)) {
        std::fprintf(stderr, "%s: no group code at byte group %llu\n", argv[1],
                     static_cast<unsigned long long>(tally.groups));
        return 1;
      }
      groupStart = valueEnd + 1;
    }
    kept = static_cast<std::size_t>(end - groupStart);
    std::memmove(buffer.data(), groupStart, kept);
    if (got == 0)
      break;
    if (kept == buffer.size())
      buffer.resize(buffer.size() * 2);
  }
  close(fd);
  std::printf("%llu groups, %llu text bytes, integers %lld, reals %g\n",
              static_cast<unsigned long long>(tally.groups), static_cast<unsigned long long>(tally.textBytes),
              static_cast<long long>(tally.integers), tally.reals);
  return 0;
}
