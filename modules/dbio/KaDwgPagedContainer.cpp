#include "KaDwgPagedContainer.h"
#include "KaError.h"

#include <cstring>

void KaDwgPagedContainer::begin(const KaUInt8* p, std::size_t n, bool recover, std::vector<KaString>* pNotes)
{
  m_p = p;
  m_n = n;
  m_recover = recover;
  m_pNotes = pNotes;
}

void KaDwgPagedContainer::damage(const KaString& text) const
{
  if (!m_recover)
    throw KaError(eDwgNeedsRecovery, text);
  note(text + L", read on in recover mode");
}

void KaDwgPagedContainer::skipPage(const KaString& page, const KaString& why) const
{
  if (!m_recover)
    throw KaError(eDwgNeedsRecovery, page + why);
  note(page + why + L", its data left out in recover mode");
}

void KaDwgPagedContainer::note(const KaString& text) const
{
  if (m_pNotes)
    m_pNotes->push_back(text);
}

void KaDwgPagedContainer::sectionInto(const char* name, const std::function<KaUInt8*(std::size_t)>& room) const
{
  if (!has(name))
    return;
  const std::vector<KaUInt8> data = section(name);
  KaUInt8* p = room(data.size());
  if (!data.empty())
    std::memcpy(p, data.data(), data.size());
}
