#include "CConvertor.h"
#include "KaDbDwgVersionNames.h"
#include "KaAssert.h"
#include "KaGeContext.h"
#include "ZevAssert.h"
#include "KaBaseFileBuf.h"
#include "KaDbDatabase.h"
#include "KaViVezaModule.h"
#include "ZevOutputCheck.h"
#include "ZevPrompt.h"
#include "ZevStrings.h"
#include "dwgAudit.h"

#include "ZevPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <optional>
#include <random>

#include <dirent.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const kTitle = "ZevFileConverter";
const char* const kErrorTitle = "Error";

// The last answer to the replace question, the default button of the next one.
ZevPrompt::Button s_lastAnswer = ZevPrompt::kYesToAll;

std::string describe(const KaError& e)
{
  return toUtf8(e.description());
}

std::string systemReason(int error)
{
  return std::strerror(error);
}

std::string quoted(const std::string& text)
{
  return "\"" + text + "\"";
}

// A name for a temporary file beside the given one: hidden, and unlikely to be taken.
std::string temporaryBeside(const std::string& path)
{
  static std::mt19937 generator{std::random_device{}()};
  std::uint32_t number = static_cast<std::uint32_t>(generator());
  std::string digits;
  do
  {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[number % 36]);
    number /= 36;
  } while (number);
  return ZevPath::absoluteFolderOf(path) + "/." + ZevPath::fileName(path) + "." + digits + ".tmp";
}

// Whether names in the folder are told apart by case: its path with the case of a name along it changed
// leads elsewhere (or nowhere). A path with no letters is taken as telling them apart.
bool namesDifferInCase(const std::string& folder)
{
  const auto identity = ZevPath::identity(folder);
  const std::wstring path = kaUtf8ToWide(ZevPath::absolute(folder));
  const auto slashBefore = [&](long from) -> long {
    const std::size_t found = from < 0 ? std::wstring::npos : path.rfind(L'/', static_cast<std::size_t>(from));
    return found == std::wstring::npos ? -1 : static_cast<long>(found);
  };
  for (long end = static_cast<long>(path.size()); end > 0; end = slashBefore(end - 1))
  {
    const long start = slashBefore(end - 1) + 1;
    std::wstring changed = path;
    for (long i = start; i < end; ++i)
    {
      const auto ch = static_cast<wint_t>(changed[static_cast<std::size_t>(i)]);
      changed[static_cast<std::size_t>(i)] =
          static_cast<wchar_t>(std::iswupper(ch) ? std::towlower(ch) : std::towupper(ch));
    }
    if (changed != path)
      return ZevPath::identity(kaWideToUtf8(changed.substr(0, static_cast<std::size_t>(end)))) !=
                 ZevPath::identity(kaWideToUtf8(path.substr(0, static_cast<std::size_t>(end)))) ||
             !identity;
    if (start == 0)
      break;
  }
  return true;
}

// Why a folder cannot be listed and entered; empty when it can.
std::string folderProblem(const std::string& path)
{
  DIR* pDir = ::opendir(path.c_str());
  if (!pDir)
    return systemReason(errno);
  ::closedir(pDir);
  if (::access(path.c_str(), X_OK) != 0)
    return systemReason(errno);
  return std::string();
}

// Why a file cannot be opened for reading; empty when it can. Never waits on a pipe.
std::string readProblem(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return systemReason(errno);
  ::close(fd);
  return std::string();
}

// Changes the folder into the path (absolute, or relative to it) when that is a folder.
bool changeInto(std::string& folder, const std::string& path)
{
  if (path == ".")
    return true;
  const std::string base = folder.empty() ? ZevPath::absolute(".") : folder;
  const std::string target = ZevPath::cleaned(path.front() == '/' ? path : base + "/" + path);
  if (!ZevPath::isDir(target))
    return false;
  folder = ZevPath::absolute(target);
  return true;
}

// The entries of a folder by name, case ignored, hidden ones left out: its folders (through links), or
// everything else whose name one of the patterns matches (all with no pattern), so that a broken link or a
// pipe that matches is named, not passed over.
std::vector<std::string> entriesOf(const std::string& folder, bool folders, const std::vector<std::string>& patterns)
{
  std::vector<std::string> names;
  DIR* pDir = ::opendir(folder.c_str());
  if (!pDir)
    return names;
  while (const dirent* pEntry = ::readdir(pDir))
  {
    const std::string name = pEntry->d_name;
    if (name.empty() || name.front() == '.')
      continue;
    if (ZevPath::isDir(ZevPath::joined(folder, name)) != folders)
      continue;
    if (!folders && !patterns.empty() && std::none_of(patterns.begin(), patterns.end(), [&](const std::string& pattern) {
          return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
        }))
      continue;
    names.push_back(name);
  }
  ::closedir(pDir);
  std::vector<std::pair<std::wstring, std::string>> keyed;
  keyed.reserve(names.size());
  for (std::string& name : names)
    keyed.emplace_back(ZevPath::folded(name), std::move(name));
  // Names that differ only in case stay in the folder's own order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  names.clear();
  for (auto& [key, name] : keyed)
    names.push_back(std::move(name));
  return names;
}

// The temporary file being written, for the signal handler: a buffer filled before the pointer is
// set, so that the handler reads only a complete path and calls nothing but unlink and raise. Two
// buffers in turn, so that a handler running on another thread never reads a path being replaced.
char s_temporaryPaths[2][4096];
int s_nextTemporaryPath = 0;
std::atomic<const char*> s_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void armTemporary(const std::string& path)
{
  s_temporary.store(nullptr);
  char* pBuffer = s_temporaryPaths[s_nextTemporaryPath];
  if (path.size() >= sizeof s_temporaryPaths[0])
    return; // longer than any path the system opens
  std::memcpy(pBuffer, path.c_str(), path.size() + 1);
  s_nextTemporaryPath ^= 1;
  s_temporary.store(pBuffer);
}

void disarmTemporary()
{
  s_temporary.store(nullptr);
}

extern "C" void removeTemporaryAndEnd(int signal)
{
  if (const char* pPath = s_temporary.exchange(nullptr))
    ::unlink(pPath);
  // The action is the default again (SA_RESETHAND): raised once more, the signal ends the process
  // with its own status as soon as this handler returns.
  ::raise(signal);
}

bool isBlank(wchar_t ch)
{
  return (ch >= L'\t' && ch <= L'\r') || ch == L' ' || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
         ch == 0x3000;
}

// One warning is one line of the log.
std::string oneLine(const std::wstring& text)
{
  std::wstring joined;
  std::size_t start = 0;
  while (start <= text.size())
  {
    std::size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos)
      end = text.size();
    std::size_t first = start;
    std::size_t last = end;
    while (first < last && isBlank(text[first]))
      ++first;
    while (last > first && isBlank(text[last - 1]))
      --last;
    if (last > first)
    {
      if (!joined.empty())
        joined += L"; ";
      joined.append(text, first, last - first);
    }
    start = end + 1;
  }
  return kaWideToUtf8(joined);
}

// The suffixes of name filters that are all "*.<letters, digits, '.', '-' or '_'>" (as the window's
// choices are), empty for any other: such names are told by their end alone.
std::vector<std::string> plainSuffixes(const std::vector<std::string>& nameFilters)
{
  std::vector<std::string> suffixes;
  for (const std::string& filter : nameFilters)
  {
    if (filter.size() < 3 || filter.compare(0, 2, "*.") != 0)
      return {};
    for (std::size_t i = 1; i < filter.size(); ++i)
    {
      const char ch = filter[i];
      const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                         ch == '.' || ch == '-' || ch == '_';
      if (!plain)
        return {};
    }
    suffixes.push_back(filter.substr(1));
  }
  return suffixes;
}

std::string indented(const std::string& text)
{
  std::string lines;
  std::size_t start = 0;
  while (start < text.size())
  {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    if (end > start)
      lines += "\n  " + text.substr(start, end - start);
    start = end + 1;
  }
  return lines;
}
} // namespace

void CConvertor::installSignalHandlers()
{
  struct sigaction action = {};
  action.sa_handler = &removeTemporaryAndEnd;
  sigemptyset(&action.sa_mask);
  const int handled[] = {SIGINT, SIGTERM, SIGHUP};
  for (const int signal : handled)
    sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESETHAND;
  for (const int signal : handled)
  {
    struct sigaction previous = {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
      continue; // e.g. a run under nohup
    ::sigaction(signal, &action, nullptr);
  }
}

CConvertor::CConvertor() = default;

CConvertor::~CConvertor()
{
  uninit();
}

namespace
{
// The geometry's errors are thrown to whoever asked; the program has nothing to add.
void geErrorSink(const char*) {}
} // namespace

void CConvertor::init()
{
  kaSetAssertFunc(&assertHandler);
  kaSetCheckAssertGroupFunc(&assertGroupFilter);
  KaGeContext::gErrorFunc = &geErrorSink;
  kaInitializeViVeza(static_cast<RxSystemServicesImpl*>(this));
  m_initialized = true;
  m_busy = false;
}

void CConvertor::uninit()
{
  if (!m_initialized)
    return;
  m_initialized = false;
  kaUninitializeViVeza();
}

KaString CConvertor::formatMessage(unsigned int code, va_list* pArgs)
{
  return RxSystemServicesImpl::formatMessage(code, pArgs);
}

void CConvertor::warning(const char* group, const KaString& text)
{
  if (group && *group)
    return;
  std::string line = oneLine(text.str());
  if (line.empty())
    return;
  std::lock_guard<std::mutex> lock(m_warningsMutex);
  m_warnings.push_back(std::move(line));
}

bool CConvertor::isInput(const std::string& path) const
{
  const auto identity = ZevPath::identity(path);
  return identity && m_inputs.count(*identity) > 0;
}

void CConvertor::showStatus(const std::string& text, bool append)
{
  if (m_pView)
    m_pView->showStatus(text, append);
}

bool CConvertor::writeLog(const std::string& path, const std::string& text, std::string* pReason)
{
  const auto written = m_writtenLogs.find(path);
  if (written != m_writtenLogs.end())
  {
    if (written->second == text)
      return true;
    *pReason = "it holds the log of another file of this batch";
    return false;
  }
  if (isInput(path))
  {
    *pReason = "it is an input of this batch";
    return false;
  }
  // Under a temporary name first, so that a full disk or a stop never leaves a cut log that looks whole.
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt)
  {
    temporary = temporaryBeside(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 16))
    {
      *pReason = systemReason(errno);
      return false;
    }
  }
  armTemporary(temporary);
  int error = 0;
  for (std::size_t done = 0; done < text.size() && !error;)
  {
    const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
    if (count > 0)
      done += static_cast<std::size_t>(count);
    else if (count < 0 && errno != EINTR)
      error = errno;
  }
  if (::close(fd) != 0 && !error)
    error = errno;
  if (!error && std::rename(temporary.c_str(), path.c_str()) != 0)
    error = errno;
  if (error)
    ::unlink(temporary.c_str());
  disarmTemporary();
  if (error)
  {
    *pReason = systemReason(error);
    return false;
  }
  m_writtenLogs.emplace(path, text);
  return true;
}

std::string CConvertor::unwritten(const std::string& path, const std::string& reason, const std::string& text)
{
  return "; cannot write " + path + " (" + reason + "), it would hold:" + indented(text);
}

void CConvertor::dropStaleLog(const std::string& path)
{
  if ((ZevPath::exists(path) || ZevPath::isSymLink(path)) && !ZevPath::isDir(path) && !m_writtenLogs.count(path) &&
      !isInput(path))
    ZevPath::remove(path);
}

void CConvertor::refuse(const Job& job, const std::string& line)
{
  ++m_failed;
  std::string text = line + "failed: " + job.refusal;
  if (!job.folder)
  {
    const std::string errorLog = job.output + ".err";
    const std::string log = job.refusalLog.empty() ? job.refusal + "\n" : job.refusalLog;
    std::string reason;
    if (writeLog(errorLog, log, &reason))
      text += ", see " + errorLog;
    else
      text += unwritten(errorLog, reason, log);
  }
  ZevPrompt::progress(text, true);
}

void CConvertor::refuseClashes(std::vector<Job>& jobs, bool caseIgnored)
{
  // Outputs that differ only in case are one file where the disk ignores case: they clash there.
  std::map<std::string, std::vector<std::size_t>> byOutput;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (!jobs[i].folder)
      byOutput[caseIgnored ? kaWideToUtf8(ZevPath::folded(jobs[i].output)) : jobs[i].output].push_back(i);
  for (const auto& [key, members] : byOutput)
  {
    if (members.size() < 2)
      continue;
    std::string log = "Not converted: these inputs would be written to the same output, none is:\n";
    for (const std::size_t i : members)
      log += "  " + quoted(jobs[i].input) + " -> " + quoted(jobs[i].output) + "\n";
    for (const std::size_t i : members)
    {
      std::string others;
      for (const std::size_t j : members)
        if (j != i)
          others += (others.empty() ? "" : ", ") + quoted(jobs[j].input);
      jobs[i].refusal = "refused, " + others + " would be written to the same output";
      jobs[i].refusalLog = log;
    }
  }
}

bool CConvertor::startConvertion(const std::string& inputPath, const std::string& filter, bool recurse, bool audit,
                                 const std::string& outputPath, KaDb::DwgVersion version, KaDb::SaveType saveType,
                                 std::shared_ptr<ZevProgressView> pView, bool noQuestions)
{
  if (m_busy)
    return false;
  m_busy = true;
  m_noQuestions = noQuestions;
  m_stopRequested = false;
  m_converted = m_warned = m_failed = m_skipped = 0;
  m_terminated = false;
  m_inputs.clear();
  m_writtenLogs.clear();
  m_writtenOutputs.clear();
  auto refuseBatch = [&](const std::string& text) {
    if (!text.empty())
      ZevPrompt::warning(kErrorTitle, text);
    m_busy = false;
    return false;
  };

  if (inputPath.empty() || !changeInto(m_inputDir, inputPath))
    return refuseBatch("Invalid or empty input path specified");
  const std::string inputDir = m_inputDir.empty() ? ZevPath::absolute(".") : m_inputDir;
  if (const std::string problem = folderProblem(inputDir); !problem.empty())
    return refuseBatch("Input folder " + quoted(inputDir) + " cannot be read: " + problem);
  if (outputPath.empty())
    return refuseBatch("Empty output path specified");
  if (!ZevPath::isDir(outputPath))
  {
    if (!noQuestions && ZevPrompt::question(kTitle, "Directory " + outputPath + " does not exist.\nDo you want to create it.",
                                            ZevPrompt::kYes | ZevPrompt::kNo, ZevPrompt::kYes) != ZevPrompt::kYes)
      return refuseBatch(std::string());
    if (!ZevPath::makePath(outputPath))
      return refuseBatch("Unable to create output folder [" + outputPath + "]");
  }
  if (!changeInto(m_outputDir, outputPath))
    return refuseBatch("Invalid output path specified");
  const std::string outputDir = m_outputDir.empty() ? ZevPath::absolute(".") : m_outputDir;
  m_outputRoot = ZevPath::canonical(outputDir);
  m_version = version;
  m_saveType = saveType;
  // The same folder is the same file of the system, whatever the case of its names.
  if (ZevPath::identity(inputDir) == ZevPath::identity(outputDir))
  {
    const bool clash = ZevPath::containsIgnoringCase(filter, saveType == KaDb::kDwg ? ".dwg" : ".dxf");
    if (clash)
      return refuseBatch("Output folder must be different than input folder.");
  }
  m_recurse = recurse;
  m_audit = audit;
  m_pView = std::move(pView);
  if (m_pView)
    m_pView->setValue(ZevProgressView::kFileBar, 0);

  const std::string suffix = saveType == KaDb::kDwg ? ".dwg" : ".dxf";
  const std::string patterns = ZevPath::replaced(ZevPath::replaced(filter, "; ", ";"), " ;", ";");
  std::vector<std::string> nameFilters;
  for (std::size_t start = 0; start <= patterns.size();)
  {
    std::size_t end = patterns.find(';', start);
    if (end == std::string::npos)
      end = patterns.size();
    if (end > start)
      nameFilters.push_back(patterns.substr(start, end - start));
    start = end + 1;
  }

  std::vector<Job> jobs;
  collectConversionFiles(inputDir, nameFilters, recurse, outputDir, suffix, jobs);
  if (jobs.empty())
    return refuseBatch("There is no matched files in input folder.");
  refuseClashes(jobs, !namesDifferInCase(outputDir));
  for (const Job& job : jobs)
    if (!job.folder)
      if (const auto identity = ZevPath::identity(job.input))
        m_inputs.insert(*identity);

  if (m_pView)
    m_pView->setRange(ZevProgressView::kFileBar, static_cast<int>(jobs.size()));
  ZevPrompt::Button remembered = noQuestions ? ZevPrompt::kYes : ZevPrompt::kNoButton;
  const int count = static_cast<int>(jobs.size());
  for (int i = 0; i < count; ++i)
  {
    Job& job = jobs[static_cast<std::size_t>(i)];
    const std::string& input = job.input;
    const std::string& output = job.output;
    const std::string line =
        "[" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " + input + " -> " + output + ": ";
    showStatus(ZevPath::fileName(input));
    if (job.refusal.empty() && !job.folder)
      if (const std::string problem = readProblem(input); !problem.empty())
        job.refusal = "the input cannot be read: " + problem;
    const bool outExists = ZevPath::exists(output);
    const bool outIsLink = ZevPath::isSymLink(output);
    if (job.refusal.empty() && (outExists || outIsLink) && isInput(output))
    {
      // Whatever the filter and folder links, an input of the batch is never replaced.
      job.refusal = "the output is an input";
      job.refusalLog = "Output " + quoted(output) + " is an input of this batch and is not replaced.\n";
    }
    if (job.refusal.empty() && ZevPath::isDir(output) && !outIsLink)
      job.refusal = "a folder stands at the output " + quoted(output) + ", not replaced";
    if (job.refusal.empty() && (outExists || outIsLink) && !m_writtenOutputs.count(output) &&
        ZevPath::identity(ZevPath::absoluteFolderOf(output)) == ZevPath::identity(ZevPath::absoluteFolderOf(input)))
    {
      // Beside the inputs, a file of that name is the user's own, whatever the filter matched.
      job.refusal = quoted(output) + " is a file of the input folder that this batch did not write, not replaced";
    }
    if (!job.refusal.empty())
    {
      refuse(job, line);
      checkProgress(1, 0);
      continue;
    }
    if (outExists || outIsLink)
    {
      const bool nonEmptyFile = ZevPath::isFile(output) && ZevPath::size(output) > 0;
      bool replace = true;
      if (remembered != ZevPrompt::kNoButton)
        replace = !(nonEmptyFile && remembered == ZevPrompt::kNoToAll);
      else
      {
        const ZevPrompt::Button answer = ZevPrompt::question(
            kTitle, "Destination file " + quoted(output) + " already exists.\nDo you want to replace it?",
            ZevPrompt::kYes | ZevPrompt::kYesToAll | ZevPrompt::kNo | ZevPrompt::kNoToAll, s_lastAnswer, true);
        s_lastAnswer = answer;
        if (answer == ZevPrompt::kYesToAll || answer == ZevPrompt::kNoToAll)
          remembered = answer;
        replace = answer == ZevPrompt::kYes || answer == ZevPrompt::kYesToAll;
      }
      if (!replace)
      {
        ++m_skipped;
        ZevPrompt::progress(line + "skipped");
        checkProgress(1, 0);
        continue;
      }
    }
    // The earlier file stays until the new one is complete: the rename into place replaces it.
    const bool earlier = outExists || outIsLink;
    try
    {
      const bool converted = convertFile(input, output);
      if (converted)
        m_writtenOutputs.insert(output);
      const std::string replaced = converted && earlier ? " (replaced the earlier " + quoted(output) + ")" : std::string();
      ZevPrompt::progress(line + m_fileOutcome + replaced, m_fileOutcomeIsError);
    }
    catch (const KaError&)
    {
      m_terminated = true;
      m_busy = false;
      ZevPrompt::progress(line + "Terminated by user.", true);
      return true;
    }
    checkProgress(1, 0);
  }
  const std::string summary = "Done: " + std::to_string(m_converted) + " converted (" + std::to_string(m_warned) +
                              " with warnings), " + std::to_string(m_failed) + " failed, " +
                              std::to_string(m_skipped) + " skipped";
  showStatus(summary);
  ZevPrompt::progress(summary);
  m_busy = false;
  return true;
}

void CConvertor::collectConversionFiles(const std::string& inputDir, const std::vector<std::string>& nameFilters,
                                        bool recurse, const std::string& outputDir, const std::string& outputSuffix,
                                        std::vector<Job>& jobs)
{
  if (recurse)
  {
    for (const std::string& name : entriesOf(inputDir, true, {}))
    {
      const std::string inputPath = ZevPath::joined(inputDir, name);
      const std::string outputPath = ZevPath::joined(outputDir, name);
      if (ZevPath::isSymLink(inputPath))
      {
        // Links are not followed into folders: a link to a parent would never end.
        ZevPrompt::progress(inputPath + ": linked folder, not followed");
        continue;
      }
      if (ZevPath::canonical(inputPath) == m_outputRoot)
        continue;
      if (const std::string problem = folderProblem(inputPath); !problem.empty())
      {
        jobs.push_back({inputPath, outputPath, "the folder cannot be read: " + problem, std::string(), true});
        continue;
      }
      if (!ZevPath::isDir(outputPath) && ::mkdir(outputPath.c_str(), 0777) != 0)
      {
        jobs.push_back({inputPath, outputPath, "the output folder cannot be made: " + systemReason(errno), std::string(),
                        true});
        continue;
      }
      if (!ZevPath::isDir(inputPath) || !ZevPath::isDir(outputPath))
      {
        jobs.push_back({inputPath, outputPath, "the folder cannot be entered", std::string(), true});
        continue;
      }
      collectConversionFiles(inputPath, nameFilters, recurse, outputPath, outputSuffix, jobs);
    }
  }
  // System entries too: a broken link or a pipe that matches is named, not passed over.
  const std::vector<std::string> suffixes = plainSuffixes(nameFilters);
  for (const std::string& name : entriesOf(inputDir, false, suffixes.empty() ? nameFilters : std::vector<std::string>()))
  {
    if (!suffixes.empty() && std::none_of(suffixes.begin(), suffixes.end(), [&](const std::string& suffix) {
          return ZevPath::endsWithIgnoringCase(name, suffix);
        }))
      continue;
    Job job;
    job.input = ZevPath::joined(inputDir, name);
    job.output = ZevPath::joined(outputDir, ZevPath::completeBaseName(name) + outputSuffix);
    if (ZevPath::isSymLink(job.input) && !ZevPath::exists(job.input))
    {
      struct stat st;
      const bool loop = ::stat(job.input.c_str(), &st) != 0 && errno == ELOOP;
      job.refusal = loop ? "link loop: " + quoted(job.input) + " leads back to itself through links"
                         : "broken link to " + quoted(ZevPath::linkTarget(job.input));
    }
    else if (!ZevPath::isFile(job.input))
      job.refusal = "not a regular file";
    jobs.push_back(job);
  }
}

bool CConvertor::convertFile(const std::string& inputPath, const std::string& outputPath)
{
  {
    std::lock_guard<std::mutex> lock(m_warningsMutex);
    m_warnings.clear();
  }
  const std::string errorLog = outputPath + ".err";
  const std::string warningLog = outputPath + ".log";
  dropStaleLog(errorLog);
  dropStaleLog(warningLog);
  const std::string inputName = ZevPath::fileName(inputPath);
  const std::string outputName = ZevPath::fileName(outputPath);
  auto takeWarnings = [&] {
    std::lock_guard<std::mutex> lock(m_warningsMutex);
    std::vector<std::string> warnings;
    warnings.swap(m_warnings);
    return warnings;
  };
  auto fail = [&](const std::string& message) {
    ++m_failed;
    std::string log;
    for (const std::string& warning : takeWarnings())
      log += "Zev Warning: " + warning + "\n";
    log += message;
    std::string reason;
    m_fileOutcomeIsError = true;
    m_fileOutcome = writeLog(errorLog, log + "\n", &reason) ? "failed, see " + errorLog
                                                            : "failed" + unwritten(errorLog, reason, log);
    return false;
  };
  auto userBreak = [&] { showStatus("Terminated by user."); };

  KaDbDatabasePtr pDb;
  try
  {
    showStatus(inputName + " reading");
    checkStop(0, 0);
    pDb = readFile(toKaString(inputPath), false, false, Zev::kShareDenyNo, KaString());
#if defined(__GLIBC__)
    // The read's own lists and buffers are freed by now; the heap keeps freed pages (the program turns its
    // trimming off), and they would count in the peak of the audit and the write beside the drawing.
    ::malloc_trim(0);
#endif
    showStatus(" done", true);
  }
  catch (const KaError& e)
  {
    if (e.code() == eUserBreak)
    {
      userBreak();
      throw;
    }
    return fail("KaError thrown during readFile of drawing " + quoted(inputPath) + " :\n  " + describe(e) + "\n");
  }
  catch (...)
  {
    return fail("General Exception thrown during readFile of drawing " + quoted(inputPath) + "\n");
  }

  if (m_audit)
  {
    try
    {
      // Every repair is a line of the file's log.
      dwgAudit auditInfo(this);
      auditInfo.setFixErrors(true);
      showStatus(inputName + " auditing");
      pDb->auditDatabase(&auditInfo);
      // Errors counted without a line of their own still reach the log, as one line.
      if (auditInfo.numErrors() > auditInfo.lines())
        warning(nullptr, toKaString("Audit: " + std::to_string(auditInfo.numErrors()) + " errors found and " +
                                    std::to_string(auditInfo.numFixes()) + " fixed in all, " +
                                    std::to_string(auditInfo.numErrors() - auditInfo.lines()) +
                                    " of them without a line of their own"));
      showStatus(" done", true);
    }
    catch (const KaError& e)
    {
      if (e.code() == eUserBreak)
      {
        userBreak();
        throw;
      }
      return fail("KaError thrown during auditDatabase of " + quoted(inputPath) + " :\n  " + describe(e) + "\n");
    }
    catch (...)
    {
      return fail("General Exception thrown during auditDatabase of " + quoted(inputPath) + "\n");
    }
  }

  // The drawing is written beside the output under a temporary name and moved into place only
  // when complete, so a failed or stopped write never leaves a file that looks converted.
  std::string temporary;
  auto dropTemporary = [&] {
    if (!temporary.empty())
      ZevPath::remove(temporary);
    disarmTemporary();
    temporary.clear();
  };
  try
  {
    showStatus(outputName + " writing");
    pDb->closeInput();
    KaSmartPtr<KaStreamBuf> pStream;
    for (int attempt = 0; pStream.isNull(); ++attempt)
    {
      const std::string candidate = temporaryBeside(outputPath);
      try
      {
        errno = 0;
        pStream = kaSystemServices()->createFile(toKaString(candidate), Zev::kFileRead | Zev::kFileWrite,
                                                 Zev::kShareDenyReadWrite, Zev::kCreateNew);
        temporary = candidate;
        armTemporary(temporary);
      }
      catch (const KaError& e)
      {
        const int error = errno; // the open's, before anything else may change it
        // Only a name that is already taken is worth another try.
        if (e.code() == eCantOpenFile && ZevPath::exists(candidate) && attempt <= 16)
          continue;
        if (e.code() != eCantOpenFile || !error)
          throw;
        throw KaError(eCantOpenFile, toKaString("the temporary file " + quoted(candidate) +
                                                " cannot be made: " + systemReason(error)));
      }
    }
    std::size_t saveStart = 0;
    {
      std::lock_guard<std::mutex> lock(m_warningsMutex);
      saveStart = m_warnings.size();
    }
    pDb->writeFile(pStream.get(), m_saveType, m_version, true, 16);
    if (m_saveType == KaDb::kDwg && m_version <= KaDb::kDHL_R12)
    {
      // A DWG file before R13 is made from the drawing's DXF form of its version: the lines of its save
      // name that form, the file written is DWG.
      const std::string form = "DXF " + toUtf8(KaString(KaDb::DwgVersionToStr(m_version)));
      const std::string file = "DWG " + toUtf8(KaString(KaDb::DwgVersionToStr(m_version)));
      std::lock_guard<std::mutex> lock(m_warningsMutex);
      for (std::size_t i = saveStart; i < m_warnings.size(); ++i)
        m_warnings[i] = ZevPath::replaced(m_warnings[i], form, file);
    }
    if (KaBaseFileBuf* pFile = dynamic_cast<KaBaseFileBuf*>(pStream.get()))
      pFile->close(); // a failed flush is a failed write
    pStream.release();
    // A broken sequence would cost every entity after it in any reader: such an output never takes its place.
    if (m_saveType == KaDb::kDxf)
      if (const std::string fault = ZevOutputCheck::sequenceFault(temporary); !fault.empty())
      {
        dropTemporary();
        return fail("Output " + quoted(outputPath) + " not written, its structure is broken: " + fault + "\n");
      }
    if (std::rename(temporary.c_str(), outputPath.c_str()) != 0)
      throw KaError(eFileWriteError, toKaString(quoted(temporary) + " cannot be renamed to " + quoted(outputPath) +
                                                ": " + systemReason(errno)));
    disarmTemporary();
    temporary.clear();
    showStatus(" done", true);
  }
  catch (const KaError& e)
  {
    dropTemporary();
    if (e.code() == eUserBreak)
    {
      userBreak();
      throw;
    }
    return fail("KaError thrown during writeFile to " + quoted(outputPath) + " :\n  " + describe(e) + "\n");
  }
  catch (...)
  {
    dropTemporary();
    return fail("General Exception thrown during writeFile to " + quoted(outputPath) + "\n");
  }
  ++m_converted;
  const std::vector<std::string> warnings = takeWarnings();
  m_fileOutcomeIsError = false;
  if (warnings.empty())
  {
    m_fileOutcome = "done";
    return true;
  }
  ++m_warned;
  std::string log;
  for (const std::string& warning : warnings)
    log += warning + "\n";
  m_fileOutcome = "done, " + std::to_string(warnings.size()) + " warnings";
  std::string reason;
  if (writeLog(warningLog, log, &reason))
    m_fileOutcome += ", see " + warningLog;
  else
  {
    m_fileOutcome += unwritten(warningLog, reason, log);
    m_fileOutcomeIsError = true;
  }
  return true;
}

void CConvertor::checkProgress(int fileSteps, int meterSteps)
{
  // A drawing reports progress once per object: the window is updated and its events are processed
  // every few milliseconds, not hundreds of thousands of times a second.
  m_pendingMeterSteps += meterSteps;
  const bool onlyAStep = fileSteps == 0 && meterSteps != 0;
  // The clock itself is read every 32 steps only: a read costs as much as the rest of a step.
  if (onlyAStep && m_sinceEvents &&
      (m_pendingMeterSteps % 32 != 0 || std::chrono::steady_clock::now() - *m_sinceEvents < std::chrono::milliseconds(25)))
    return;
  m_sinceEvents = std::chrono::steady_clock::now();
  if (m_pView)
  {
    if (fileSteps && m_pView->hasBar(ZevProgressView::kFileBar))
      m_pView->step(ZevProgressView::kFileBar, fileSteps);
    if (m_pendingMeterSteps && m_pView->hasBar(ZevProgressView::kMeterBar))
      m_pView->step(ZevProgressView::kMeterBar, m_pendingMeterSteps);
  }
  m_pendingMeterSteps = 0;
  if (m_pView)
    m_pView->processEvents();
}

void CConvertor::checkStop(int fileSteps, int meterSteps)
{
  checkProgress(fileSteps, meterSteps);
  if (!m_stopRequested)
    return;
  m_stopRequested = false;
  if (!m_noQuestions && ZevPrompt::question(kTitle, "Are you sure you want to terminate conversion?",
                                            ZevPrompt::kYes | ZevPrompt::kNo, ZevPrompt::kYes) != ZevPrompt::kYes)
    return;
  throw KaError(eUserBreak);
}

void CConvertor::stopConvertion(bool withoutQuestion)
{
  m_stopRequested = true;
  // A stop that may ask never makes an unattended batch start asking other questions.
  m_noQuestions = m_noQuestions || withoutQuestion;
}

void CConvertor::start(const KaString&)
{
  checkStop(0, 0);
}

void CConvertor::stop()
{
  checkStop(0, 0);
}

void CConvertor::meterProgress()
{
  checkStop(0, 1);
}

void CConvertor::setLimit(int max)
{
  if (m_pView)
    m_pView->setRange(ZevProgressView::kMeterBar, max);
  checkStop(0, 0);
}
