#include "KaDbHyperlinkCollection.h"

#include "KaError.h"
#include "KaResBuf.h"

namespace
{
const wchar_t* const kApp = L"PE_URL";
} // namespace

void KaDbHyperlinkCollection::addHead(const KaString& name, const KaString& description, const KaString& subLocation)
{
  m_items.insert(m_items.begin(), KaDbHyperlink(name, description, subLocation));
}

void KaDbHyperlinkCollection::addTail(const KaString& name, const KaString& description, const KaString& subLocation)
{
  m_items.emplace_back(name, description, subLocation);
}

void KaDbHyperlinkCollection::addAt(int index, const KaString& name, const KaString& description,
                                    const KaString& subLocation)
{
  if (index < 0)
    throw KaError(eInvalidIndex);
  // Past the end nothing is added: a caller counting from a stale length loses no link it already has.
  if (index > count())
    return;
  m_items.insert(m_items.begin() + index, KaDbHyperlink(name, description, subLocation));
}

void KaDbHyperlinkCollection::removeHead()
{
  removeAt(0);
}

void KaDbHyperlinkCollection::removeTail()
{
  removeAt(count() - 1);
}

void KaDbHyperlinkCollection::removeAt(int index)
{
  if (index < 0 || index >= count())
    throw KaError(eInvalidIndex);
  m_items.erase(m_items.begin() + index);
}

KaDbHyperlink* KaDbHyperlinkCollection::item(int index)
{
  if (index < 0 || index >= count())
    throw KaError(eInvalidIndex);
  return &m_items[static_cast<std::size_t>(index)];
}

// Each hyperlink: 1000 name, then optionally 1002 "{", 1000 description, 1000 sub-location, a nested
// 1002 "{" with the flags, and 1002 "}". An item of the wrong kind is skipped up to the next name.
void KaDbHyperlinkCollection::appendFromXData(const KaResBuf* pChain, bool firstOnly)
{
  const KaResBuf* p = pChain ? pChain->next().get() : nullptr;
  while (p)
  {
    if (p->restype() != 1000)
    {
      p = p->next().get(); // not a hyperlink's name: skipped
      continue;
    }
    KaDbHyperlink link;
    try
    {
      link.setName(p->getString());
      p = p->next().get();
      if (p && p->restype() == 1002 && p->getString() == L"{")
      {
        p = p->next().get();
        if (p && p->restype() == 1000)
        {
          link.setDescription(p->getString());
          p = p->next().get();
        }
        if (p && p->restype() == 1000)
        {
          link.setSubLocation(p->getString());
          p = p->next().get();
        }
        if (p && p->restype() == 1002 && p->getString() == L"{")
        {
          p = p->next().get();
          if (p && p->restype() != 1002)
          {
            link.setFlags(p->getInt32());
            p = p->next().get();
          }
          if (p && p->restype() == 1002 && p->getString() == L"}")
            p = p->next().get();
        }
        while (p && !(p->restype() == 1002 && p->getString() == L"}"))
          p = p->next().get(); // what the group holds besides is skipped
        if (p)
          p = p->next().get();
      }
    }
    catch (const KaError&)
    {
      // A value of the wrong kind: this hyperlink is left out, the next one read.
      if (p)
        p = p->next().get();
      while (p && p->restype() != 1000)
        p = p->next().get();
      continue;
    }
    m_items.push_back(link);
    if (firstOnly)
      return;
  }
}

KaResBufPtr KaDbHyperlinkCollection::toXData() const
{
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(kApp));
  KaResBufPtr pLast = pHead;
  auto add = [&](int code, const KaString& text) {
    KaResBufPtr p = KaResBuf::newRb(code, text);
    pLast->setNext(p.get());
    pLast = p;
  };
  for (const KaDbHyperlink& link : m_items)
  {
    add(1000, link.name());
    if (link.description().isEmpty())
      continue;
    add(1002, KaString(L"{"));
    add(1000, link.description());
    if (!link.subLocation().isEmpty())
      add(1000, link.subLocation());
    add(1002, KaString(L"}"));
  }
  return pHead;
}
