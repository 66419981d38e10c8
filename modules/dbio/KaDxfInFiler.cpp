/*
 * Reads DXF objects group by group and hands out their values as typed reads. Groups come from a
 * list given to setList() or from a stream given to setReader(), which loadChunk() cuts into one
 * object at a time; both are read through the same cursor. nextItem() makes a group the current
 * one and gathers a point's other coordinates, the rd methods convert that group to the type asked
 * for, and pushBackItem() undoes the last step. Values altered on the way are reported through
 * noteChange().
 */
#include "KaDxfInFiler.h"
#include "KaDbDatabase.h"
#include "KaDxfValueKind.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbFilerController.h"
#include "KaDbHostAppServices.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
// Point groups: their y and z follow at code + 10 and code + 20. Asked of every real a file holds: the
// codes' types taken once into a table of the codes a group list holds.
const std::array<bool, KaDxfGroupKindTable::kSize> kPoints = [] {
  std::array<bool, KaDxfGroupKindTable::kSize> t{};
  for (int c = 0; c < KaDxfGroupKindTable::kSize; ++c)
    t[static_cast<std::size_t>(c)] = KaDxfCode::_getType(c) == KaDxfCode::kPoint;
  return t;
}();

// Codes outside the table, negative ones included, are asked of _getType() each time, since they
// would index past the array.
bool isPointCode(int code)
{
  if (code >= 0 && code < KaDxfGroupKindTable::kSize)
    return kPoints[static_cast<std::size_t>(code)];
  return KaDxfCode::_getType(code) == KaDxfCode::kPoint;
}

std::string realText(double v)
{
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  return std::string(text, static_cast<std::size_t>(end - text));
}

// A carriage return is taken off at the end only, where a line ended by CR LF leaves it.
std::string_view trimmed(std::string_view text)
{
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The value of a handle's text; false for text that is no handle.
bool handleValue(std::string_view text, KaUInt64& value)
{
  // Read on every reference of every object: most are a few digits with nothing around them.
  if (KaDxfGroupReader::plainReference(text, value))
    return true;
  text = trimmed(text);
  // Blanks alone are no handle, while "000" keeps its last zero below and gives the value 0.
  if (text.empty())
    return false;
  // Leading zeros are allowed beyond sixteen digits.
  while (text.size() > 1 && text.front() == '0')
    text.remove_prefix(1);
  // Sixteen hex digits fill 64 bits, so the shift below cannot push one out.
  if (text.size() > 16)
    return false;
  // The rest, blanks and leading zeros taken off: digit by digit, no more than sixteen of them.
  KaUInt64 v = 0;
  for (const char c : text)
  {
    // Unsigned arithmetic wraps a character below '0' to a large number, so one comparison rejects
    // both sides. Setting bit 0x20 folds A to F onto a to f. "1F" gives 1, then 1 << 4 | 15 = 31.
    unsigned d = static_cast<unsigned char>(c) - '0';
    if (d > 9)
    {
      d = (static_cast<unsigned char>(c) | 0x20u) - 'a';
      if (d > 5)
        return false;
      d += 10;
    }
    v = v << 4 | d;
  }
  value = v;
  return true;
}
} // namespace

struct KaDxfInFiler::Stream
{
  // Kept from chunk to chunk, so a code page stated in one holds for those after it.
  KaDxfCodePage codePage;
  KaDxfGroupList::Builder builder;
  // The cursor runs over this list, so a new list needs a new cursor.
  KaDxfGroupList chunk;
  // Set when the reader has no more groups; it stops further reading until setReader() clears it.
  bool done = false;
  KaString chunkName; // "<DXFTYPE> handle <HEX>" of the chunk being read
};

KaDxfInFiler::KaDxfInFiler(KaDbDatabase* pDb, KaDb::DwgVersion version) : m_pDb(pDb), m_version(version) {}

// Defined here, where Stream is complete, because deleting it needs the whole type.
KaDxfInFiler::~KaDxfInFiler() = default;

void KaDxfInFiler::addRef()
{
  ++m_refs;
}

// The last release deletes the filer, so it must live on the heap and must not be used afterwards.
void KaDxfInFiler::release()
{
  if (--m_refs == 0)
    delete this;
}

long KaDxfInFiler::numRefs() const
{
  return m_refs;
}

// Over a stream the answer can change when loadChunk() meets $ACADVER.
KaDb::DwgVersion KaDxfInFiler::dwgVersion(KaDb::MaintReleaseVer* pMaint) const
{
  if (pMaint)
    *pMaint = KaDb::kMRelease0;
  return m_version;
}

// The filer keeps a pointer to the list, which must outlive its use here. Clearing m_hasCurrent
// makes pushBackItem() throw until a group of the new source has been read.
void KaDxfInFiler::setList(const KaDxfGroupList* pList)
{
  m_pList = pList;
  if (pList)
    m_pCursor.emplace(*pList);
  else
    m_pCursor.reset();
  m_before = m_pCursor ? m_pCursor->position() : nullptr;
  m_hasCurrent = false;
}

void KaDxfInFiler::setReader(std::unique_ptr<KaDxfGroupReader> pReader)
{
  m_pReader = std::move(pReader);
  if (!m_pStream)
    m_pStream = std::make_unique<Stream>();
  m_pStream->done = false;
  // Until the stream says otherwise, text is in the encoding of the filer's version.
  if (m_version > KaDb::kDHL_2004)
    m_pStream->codePage.setUtf8();
  else
    m_pStream->codePage.setCodePage(30);
  // Drops the old cursor, so the next nextItem() or atEOF() loads the first chunk.
  setList(nullptr);
}

// Text that is no handle gives the default handle without an error; isHandleText() tells such text
// from a real "0".
KaDbHandle KaDxfInFiler::parseHandle(std::string_view text)
{
  KaUInt64 value = 0;
  return handleValue(text, value) ? KaDbHandle(value) : KaDbHandle();
}

bool KaDxfInFiler::isHandleText(std::string_view text)
{
  KaUInt64 value = 0;
  return handleValue(text, value);
}

void KaDxfInFiler::addGroup(const KaDxfGroupReader& reader, KaDxfCodePage& codePage, KaDxfGroupList::Builder& builder,
                            std::string& scratch, std::vector<KaDxfGroupReader::Note>* pNotes)
{
  // Taken before the group is added, so it is the position the group will have in the list.
  const std::size_t index = builder.count();
  auto note = [&](KaDxfGroupReader::Note n) {
    if (!pNotes)
      return;
    n.index = index;
    pNotes->push_back(std::move(n));
  };
  if (reader.change() != KaDxfGroupReader::kAsSpelled)
    note(reader.note());
  switch (reader.kind())
  {
  case KaDxfGroupKind::kString:
  {
    const int code = reader.code();
    if (KaDxfGroupKind::isReference(code) && !isHandleText(reader.text()))
    {
      // A reference that names no object in any reader's eyes: the null handle keeps the file readable.
      std::string text(reader.text().substr(0, 40));
      codePage.toUtf8(text, scratch);
      note(reader.noteAbout(KaString().format(L"group %d value \"%ls\" is no handle", code,
                                              KaDxfCodePage::toKaString(scratch).c_str()),
                            KaString(L"0")));
      builder.addText(code, "0");
    }
    else if (KaDxfCodePage::isPlain(reader.text()))
      builder.addText(code, reader.text());
    else
    {
      // A result above 0 means that some bytes could not be decoded; the text is added all the
      // same, with one note for the group.
      if (codePage.toUtf8(reader.text(), scratch) > 0)
        note(reader.noteAbout(KaString().format(L"group %d has bytes that are no %ls text", code,
                                                KaString(codePage.name()).c_str()),
                              KaString(L"U+FFFD")));
      builder.addText(code, scratch);
    }
    break;
  }
  case KaDxfGroupKind::kBinary:
    builder.addBytes(reader.code(), reader.bytes());
    break;
  case KaDxfGroupKind::kReal:
    builder.addReal(reader.code(), reader.real());
    break;
  default:
    builder.addInteger(reader.code(), reader.integer());
    break;
  }
}

void KaDxfInFiler::readObject(KaDxfGroupReader& reader, KaDxfCodePage& codePage, KaDxfGroupList::Builder& builder,
                              std::vector<KaDxfGroupReader::Note>* pNotes)
{
  std::string scratch;
  // The reader must already stand on the object's first group. first lets an opening 0 through;
  // the next 0 begins another object and is pushed back for the following call.
  bool first = true;
  do
  {
    const int code = reader.code();
    if (!first && code == 0)
    {
      reader.pushBack();
      return;
    }
    first = false;
    // Most groups need nothing done: reals, and text in plain ASCII that is no reference or a reference of
    // plain digits. They are added here without the call.
    if (reader.change() == KaDxfGroupReader::kAsSpelled)
    {
      // Groups the reader changed do not come this way, because no note is made here. In a do
      // loop, continue goes to the condition, so the reader still moves on.
      const KaDxfGroupKind::Kind kind = reader.kind();
      if (kind == KaDxfGroupKind::kReal)
      {
        builder.addRealOfItsKind(code, reader.real());
        continue;
      }
      KaUInt64 handle = 0;
      if (kind == KaDxfGroupKind::kString &&
          (!KaDxfGroupKind::isReference(code) || KaDxfGroupReader::plainReference(reader.text(), handle)) &&
          KaDxfCodePage::isPlain(reader.text()))
      {
        builder.addTextOfItsKind(code, reader.text());
        continue;
      }
    }
    addGroup(reader, codePage, builder, scratch, pNotes);
  } while (reader.nextAddingPlain(builder));
}

bool KaDxfInFiler::loadChunk()
{
  if (!m_pReader || m_pStream->done)
    return false;
  Stream& s = *m_pStream;
  if (!m_pReader->next())
  {
    s.done = true;
    return false;
  }
  s.builder.clear();
  // Held until the chunk has its name, which noteChange() puts before each message.
  std::vector<KaDxfGroupReader::Note> notes;
  readObject(*m_pReader, s.codePage, s.builder, &notes);
  s.chunk = s.builder.freeze();
  s.chunkName = KaDxfCodePage::toKaString(s.chunk.firstText(0)) + L" handle " +
                KaDxfCodePage::toKaString(trimmed(s.chunk.firstText(5)));
  for (const KaDxfGroupReader::Note& n : notes)
    noteChange(n.text());
  // Follow the file's own statements of its version and code page.
  KaDxfGroupList::Cursor c(s.chunk);
  KaDxfGroupList::Group g;
  std::string_view lastName;
  while (c.next(g))
  {
    // A group 9 names a header variable and the groups after it hold its value, so the name is
    // remembered. This chunk's text is converted already, so a new code page counts from the next
    // chunk on.
    if (g.code == 9)
      lastName = g.text;
    else if (g.code == 1 && lastName == "$ACADVER")
    {
      const KaDb::DwgVersion v = KaDb::DwgVersionFromStr(KaDxfCodePage::toKaString(g.text));
      if (v > 0 && v < 64)
        m_version = v;
      if (m_version > 25)
        s.codePage.setUtf8();
    }
    else if (g.code == 3 && lastName == "$DWGCODEPAGE" && m_version <= 25)
    {
      // Above version 25 text is read as UTF-8 whatever page the file names, so the statement is
      // heeded only up to there.
      const int cp = KaDxfCodePage::numberOf(g.text);
      if (cp > 0)
        s.codePage.setCodePage(cp);
    }
  }
  m_pCursor.emplace(s.chunk);
  m_before = m_pCursor->position();
  return true;
}

// With the present chunk used up, this loads the next one to find the answer. Ask atEndOfObject()
// before it, since after a load that speaks of the new object.
bool KaDxfInFiler::atEOF()
{
  if (m_pCursor && !m_pCursor->atEnd())
    return false;
  if (!m_pReader)
    return true;
  return !loadChunk();
}

// Looks only at the present chunk or list and never loads; INT_MIN, which is no group code, stands
// for its end.
int KaDxfInFiler::peekCode()
{
  if (m_pCursor && !m_pCursor->atEnd())
    return m_pCursor->peekCode();
  return INT_MIN;
}

bool KaDxfInFiler::atEndOfObject()
{
  // An object's groups end with its chunk (over a stream) or its list.
  const int code = peekCode();
  // A 0 ends an object in a list that holds several. The answer is also true on a chunk just
  // loaded, while its opening 0 is still unread.
  return code == INT_MIN || code == 0;
}

bool KaDxfInFiler::atExtendedData()
{
  return peekCode() == 1001;
}

bool KaDxfInFiler::atSubclassData(const KaString& className)
{
  if (peekCode() != 100)
    return false;
  // On a match the marker is consumed and becomes the current group, with m_before set so that
  // pushBackItem() can return to it. Otherwise the cursor goes back and nothing has changed.
  const char* at = m_pCursor->position();
  KaDxfGroupList::Group g;
  m_pCursor->next(g);
  if (KaDxfCodePage::toKaString(g.text) == className)
  {
    m_before = at;
    m_group = g;
    m_hasCurrent = true;
    return true;
  }
  m_pCursor->setPosition(at);
  return false;
}

bool KaDxfInFiler::atEmbeddedObjectStart()
{
  if (peekCode() != 101)
    return false;
  const char* at = m_pCursor->position();
  KaDxfGroupList::Group g;
  m_pCursor->next(g);
  if (g.text == "Embedded Object")
  {
    m_before = at;
    m_group = g;
    m_hasCurrent = true;
    return true;
  }
  m_pCursor->setPosition(at);
  return false;
}

// Turns the end of the input into an exception; atEOF() asks the same without one.
void KaDxfInFiler::nextChunk()
{
  if (!loadChunk())
    throw KaError(eEndOfFile, KaString(L"DXF groups"));
}

int KaDxfInFiler::nextItem()
{
  // Called for every group an object reads: the chunk's end and the point's other coordinates apart.
  if (!m_pCursor || m_pCursor->atEnd())
    nextChunk();
  KaDxfGroupList::Cursor& c = *m_pCursor;
  // Noted before the group is taken, so pushing back a point returns to its x and the other
  // coordinates are gathered again.
  m_before = c.position();
  c.next(m_group);
  m_hasCurrent = true;
  // Cleared so that a point without y or z gets 0 and not the coordinates of the point before.
  m_y = m_z = 0.0;
  if (m_group.kind == KaDxfGroupKind::kReal && isPointCode(m_group.code))
    readOtherCoordinates();
  return m_group.code;
}

// Groups 10, 20 and 30 become one item of code 10, with the others in m_y and m_z; the next item
// starts after them.
void KaDxfInFiler::readOtherCoordinates()
{
  KaDxfGroupList::Cursor& c = *m_pCursor;
  const int code = m_group.code;
  if (KaDxfGroupKind::of(code + 10) == KaDxfGroupKind::kReal && KaDxfGroupKind::of(code + 20) == KaDxfGroupKind::kReal)
  {
    // The y and z as reals, taken straight from the list.
    if (c.takeReal(code + 10, m_y))
      c.takeReal(code + 20, m_z);
    return;
  }
  if (c.peekCode() == code + 10)
  {
    KaDxfGroupList::Group g;
    c.next(g);
    m_y = g.real;
    if (c.peekCode() == code + 20)
    {
      c.next(g);
      m_z = g.real;
    }
  }
}

// Goes back one step only: the flag is cleared, so a second call without a read between throws.
void KaDxfInFiler::pushBackItem()
{
  if (!m_hasCurrent || !m_pCursor)
    throw KaError(eInvalidInput, KaString(L"no group to push back"));
  m_pCursor->setPosition(m_before);
  m_hasCurrent = false;
}

void KaDxfInFiler::noCurrent()
{
  throw KaError(eInvalidInput, KaString(L"no current DXF group"));
}

void KaDxfInFiler::rdString(KaString& value)
{
  const KaDxfGroupList::Group& g = current();
  switch (g.kind)
  {
  case KaDxfGroupKind::kString:
  case KaDxfGroupKind::kBinary:
    KaDxfCodePage::toWide(g.text, value.str());
    break;
  case KaDxfGroupKind::kReal:
  {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, g.real);
    value = KaDxfCodePage::toKaString(std::string_view(text, static_cast<std::size_t>(end - text)));
    break;
  }
  default:
    value = KaString(std::to_wstring(g.integer));
    break;
  }
}

// The view must be used before the filer moves on to another chunk or list. False for numbers,
// which rdString() spells instead.
bool KaDxfInFiler::currentText(std::string_view& utf8) const
{
  // The bytes rdString turns into its string.
  if (!m_hasCurrent || (m_group.kind != KaDxfGroupKind::kString && m_group.kind != KaDxfGroupKind::kBinary))
    return false;
  utf8 = m_group.text;
  return true;
}

void KaDxfInFiler::noteChange(const KaString& what)
{
  // Without a reader there is no chunk to name, so the changes are collected. Over a stream they
  // go to the host at once, or are dropped when there is none.
  if (!m_pReader)
  {
    m_changes.push_back(what);
    return;
  }
  if (KaDbHostAppServices* pHost = m_pDb ? m_pDb->appServices() : nullptr)
    pHost->warning(m_pStream->chunkName + L": " + what);
}

KaInt64 KaDxfInFiler::integerOf(const KaDxfGroupList::Group& g)
{
  if (g.kind == KaDxfGroupKind::kReal)
  {
    // Both limits are exact doubles, -2^63 and 2^63, and the upper is excluded because the largest
    // KaInt64 is 2^63 - 1. Casting a real beyond them would be undefined.
    if (!std::isfinite(g.real) || g.real < -9223372036854775808.0 || g.real >= 9223372036854775808.0)
    {
      noteChange(KaString().format(L"group %d value %ls is no integer, read as 0", g.code,
                                   KaString(realText(g.real).c_str()).c_str()));
      return 0;
    }
    // Cuts towards zero, so -2.7 is read as -2 and noted.
    const auto v = static_cast<KaInt64>(g.real);
    if (static_cast<double>(v) != g.real)
      noteChange(KaString().format(L"group %d value %ls is no whole number, read as %lld", g.code,
                                   KaString(realText(g.real).c_str()).c_str(), static_cast<long long>(v)));
    return v;
  }
  if (g.kind == KaDxfGroupKind::kString || g.kind == KaDxfGroupKind::kBinary)
  {
    KaInt64 v = 0;
    const std::string_view t = trimmed(g.text);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must be one integer: "12A" sets v to 12 but stops early, so it is noted and
    // read as 0.
    if (ec != std::errc() || ptr != t.data() + t.size())
    {
      noteChange(KaString().format(L"group %d value \"%ls\" is no integer, read as 0", g.code,
                                   KaDxfCodePage::toKaString(t.substr(0, 40)).c_str()));
      return 0;
    }
    return v;
  }
  return g.integer;
}

// code is passed in because a point's y and z have codes 10 and 20 above the current group's.
double KaDxfInFiler::notFinite(double value, int code)
{
  noteChange(KaString().format(L"group %d value %ls is no finite number, read as 0", code,
                               KaString(realText(value).c_str()).c_str()));
  return 0.0;
}

double KaDxfInFiler::realOfOtherKind(const KaDxfGroupList::Group& g)
{
  if (g.kind == KaDxfGroupKind::kString || g.kind == KaDxfGroupKind::kBinary)
  {
    double v = 0.0;
    const std::string_view t = trimmed(g.text);
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size())
    {
      noteChange(KaString().format(L"group %d value \"%ls\" is no number, read as 0", g.code,
                                   KaDxfCodePage::toKaString(t.substr(0, 40)).c_str()));
      return 0.0;
    }
    // from_chars takes "inf" and "nan" as doubles, so the result still has to be checked.
    return finite(v, g.code);
  }
  return static_cast<double>(g.integer);
}

template <class T>
T KaDxfInFiler::narrow(KaInt64 value)
{
  // The same bits read signed or unsigned are the same value to the file; beyond them the nearest end.
  using S = std::make_signed_t<T>;
  using U = std::make_unsigned_t<T>;
  // For 16 bits the accepted span is -32768 to 65535: rdInt16() reads 65535 as -1 and rdUInt16()
  // reads -1 as 65535, without a note. Beyond it, rdInt16() reads 70000 as 32767 and rdUInt16()
  // reads -40000 as 0, both noted.
  if (value >= static_cast<KaInt64>(std::numeric_limits<S>::min()) &&
      (value < 0 || static_cast<KaUInt64>(value) <= static_cast<KaUInt64>(std::numeric_limits<U>::max())))
    return static_cast<T>(value);
  const T v = value < 0 ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  noteChange(KaString().format(L"group %d value %lld out of range, read as %lld", current().code,
                               static_cast<long long>(value), static_cast<long long>(v)));
  return v;
}

bool KaDxfInFiler::rdBool()
{
  // Not narrowed, so 256 is true; a real 0.5 is cut to 0 first and gives false.
  return integerOf(current()) != 0;
}
KaInt8 KaDxfInFiler::rdInt8()
{
  return narrow<KaInt8>(integerOf(current()));
}
KaInt16 KaDxfInFiler::rdInt16()
{
  return narrow<KaInt16>(integerOf(current()));
}
KaInt32 KaDxfInFiler::rdInt32()
{
  return narrow<KaInt32>(integerOf(current()));
}
KaInt64 KaDxfInFiler::rdInt64()
{
  return integerOf(current());
}
KaUInt8 KaDxfInFiler::rdUInt8()
{
  return narrow<KaUInt8>(integerOf(current()));
}
KaUInt16 KaDxfInFiler::rdUInt16()
{
  return narrow<KaUInt16>(integerOf(current()));
}
KaUInt32 KaDxfInFiler::rdUInt32()
{
  return narrow<KaUInt32>(integerOf(current()));
}
KaUInt64 KaDxfInFiler::rdUInt64()
{
  // The cast keeps all 64 bits, so -1 gives the largest KaUInt64.
  return static_cast<KaUInt64>(integerOf(current()));
}

KaDbHandle KaDxfInFiler::rdHandle()
{
  return parseHandle(current().text);
}

KaDbObjectId KaDxfInFiler::rdObjectId()
{
  // Read for every object (its owner): the plain digits most references are read here, the rest in full.
  KaUInt64 value = 0;
  const KaDbHandle h = KaDxfGroupReader::plainReference(current().text, value) ? KaDbHandle(value) : parseHandle(current().text);
  // A null handle, or a filer without a database, gives a null id and records no reference.
  if (h.isNull() || !m_pDb)
    return KaDbObjectId();
  const KaDbObjectId id = m_pDb->getKaDbObjectId(h, true);
  if (m_pController)
  {
    // The kind of reference follows from the current group's code, so this must run before another
    // group is read.
    const KaDb::ReferenceType type = kaVisitDxfValueKind(KaDxfCode::_getType(current().code),
                                                         [](auto kind) { return decltype(kind)::kReference; });
    m_pController->addReference(id, type);
  }
  return id;
}

double KaDxfInFiler::rdAngle()
{
  // The number as the file gives it; no unit is converted here.
  return realOf(current());
}

double KaDxfInFiler::rdDouble()
{
  return realOf(current());
}

void KaDxfInFiler::rdPoint2d(KaGePoint2d& value)
{
  // nextItem() has gathered the y already. It is checked under its own code, so a note about the y
  // of a point at 10 names group 20.
  const int code = current().code;
  value = KaGePoint2d(realOf(current()), finite(m_y, code + 10));
}

void KaDxfInFiler::rdPoint3d(KaGePoint3d& value)
{
  const int code = current().code;
  value = KaGePoint3d(realOf(current()), finite(m_y, code + 10), finite(m_z, code + 20));
}

void KaDxfInFiler::rdVector2d(KaGeVector2d& value)
{
  const int code = current().code;
  value = KaGeVector2d(realOf(current()), finite(m_y, code + 10));
}

void KaDxfInFiler::rdVector3d(KaGeVector3d& value)
{
  const int code = current().code;
  value = KaGeVector3d(realOf(current()), finite(m_y, code + 10), finite(m_z, code + 20));
}

void KaDxfInFiler::rdScale3d(KaGeScale3d& value)
{
  const int code = current().code;
  value = KaGeScale3d(realOf(current()), finite(m_y, code + 10), finite(m_z, code + 20));
}

void KaDxfInFiler::rdBinaryChunk(KaBinaryData& value)
{
  // Takes the bytes without decoding, so a text group gives the bytes of its text.
  const std::string_view bytes = current().text;
  value.resize(static_cast<KaBinaryData::size_type>(bytes.size()));
  // memcpy must not be given a null pointer even for zero bytes, so an empty group ends with the
  // resize.
  if (!bytes.empty())
    std::memcpy(value.asArrayPtr(), bytes.data(), bytes.size());
}
