#ifndef KA_DWG_PAGED_CONTAINER_H
#define KA_DWG_PAGED_CONTAINER_H

#include "KaError.h"
#include "KaRootExport.h"
#include "KaString.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// What the paged files of 2004 and of 2007 share for their reader: the plain head's values and the
// sections by name; for their writer, where the file goes (Output). Damage fails with eDwgNeedsRecovery naming the part; in recover mode what can be
// read on is added to the notes instead.
class KaDwgPagedContainer
{
public:
  virtual ~KaDwgPagedContainer() = default;

  virtual void read(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes) = 0;
  virtual bool has(const char* name) const = 0;
  // A section's data, put together from its pages; empty for a section the file does not have.
  virtual std::vector<KaUInt8> section(const char* name) const = 0;
  // The same into room that room(size) gives, which need not be cleared: every byte of it is written.
  // Does nothing for a section the file does not have.
  virtual void sectionInto(const char* name, const std::function<KaUInt8*(std::size_t)>& room) const;

  // Runs tasks 0 to count - 1, each once, in any order and on any thread, and returns when all are done;
  // a task does not throw.
  using Spread = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;
  // Pages are decoded side by side through it; none: one after the other on the calling thread.
  void setSpread(Spread spread) { m_spread = std::move(spread); }

  // Where a writer of a paged file puts it: its bytes in order, and at the end bytes over ones put before, at
  // an address from the file's start (the head, which names what only the end tells).
  struct Output
  {
    std::function<void(const char* p, std::size_t n)> put;
    std::function<void(KaUInt64 at, const char* p, std::size_t n)> putAt;
  };
  // Into a string.
  static Output outputTo(std::string& file)
  {
    return {[&file](const char* p, std::size_t n) { file.append(p, n); },
            [&file](KaUInt64 at, const char* p, std::size_t n) { file.replace(static_cast<std::size_t>(at), n, p, n); }};
  }

  KaUInt8 m_maintRelease = 0;
  KaUInt32 m_imageSeeker = 0;
  KaUInt16 m_codePage = 30;

protected:
  // The section of that name in a section map, or null.
  template <class Info>
  static const Info* find(const std::vector<Info>& sections, const char* name)
  {
    for (const Info& s : sections)
      if (s.name == name)
        return &s;
    return nullptr;
  }
  // What every section passes before its pages are read: an encrypted one is refused (3); one whose data
  // is all zeros is stored without pages and is answered here (true, `data` set). `where` opens messages.
  template <class Info>
  static bool pagelessSection(const Info& info, const KaString& where, std::vector<KaUInt8>& data)
  {
    if (info.encrypted == 1)
      throw KaError(eNotImplementedYet, where + L"encrypted sections (a password's) are not read yet");
    // The template of an imperial drawing is such a section.
    if (!info.pages.empty())
      return false;
    if (info.size > info.maxPageSize)
      throw KaError(eDwgNeedsRecovery,
                    where + KaString().format(L"%llu bytes declared, and no pages", static_cast<unsigned long long>(info.size)));
    data.assign(static_cast<std::size_t>(info.size), 0);
    return true;
  }
  void begin(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes);
  // Fails unless recovering; then the text goes to the notes.
  void damage(const KaString& text) const;
  // A page's data cannot be read: fails unless recovering; then its part of the section stays empty.
  void skipPage(const KaString& page, const KaString& why) const;
  void note(const KaString& text) const;

  const KaUInt8* m_p = nullptr;
  std::size_t m_n = 0;
  bool m_recover = false;
  std::vector<KaString>* m_pNotes = nullptr;
  Spread m_spread;
};

#endif
