#include "KaShxShapeNames.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaStreamBuf.h"

namespace
{
constexpr std::string_view kSignature = "AutoCAD-86 shapes 1.";
// The signature line ends with CR LF and the end-of-text byte within the first bytes.
constexpr std::size_t kHeaderSearch = 32;
constexpr int kFindCompiledShapeFile = 2;

KaUInt16 u16(std::string_view bytes, std::size_t at)
{
  return static_cast<KaUInt16>(static_cast<unsigned char>(bytes[at]) |
                               (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
} // namespace

bool KaShxShapeNames::read(std::string_view bytes)
{
  m_shapes.clear();
  if (bytes.substr(0, kSignature.size()) != kSignature)
    return false;
  const std::size_t eot = bytes.substr(0, kHeaderSearch).find('\x1a');
  if (eot == std::string_view::npos)
    return false;
  std::size_t at = eot + 1;
  // First and last number, then the count of the index entries (number, length of the definition).
  if (bytes.size() < at + 6)
    return false;
  const std::size_t count = u16(bytes, at + 4);
  at += 6;
  if (bytes.size() < at + 4 * count)
    return false;
  std::size_t definition = at + 4 * count;
  std::vector<Shape> shapes;
  shapes.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
  {
    const KaUInt16 number = u16(bytes, at + 4 * i);
    const std::size_t length = u16(bytes, at + 4 * i + 2);
    if (bytes.size() < definition + length)
      return false;
    // Each definition starts with its name, ended by a zero byte.
    const std::string_view body = bytes.substr(definition, length);
    const std::size_t end = body.find('\0');
    if (end == std::string_view::npos)
      return false;
    std::wstring name;
    for (char c : body.substr(0, end))
      name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    shapes.push_back({number, KaString(name), std::string(body.substr(end + 1))});
    definition += length;
  }
  m_shapes = std::move(shapes);
  return true;
}

bool KaShxShapeNames::load(const KaString& fileName, KaDbDatabase* pDb)
{
  m_shapes.clear();
  if (fileName.isEmpty())
    return false;
  KaString path;
  if (KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr)
    path = pHost->findFile(fileName, pDb, kFindCompiledShapeFile);
  if (path.isEmpty())
    path = fileName;
  KaRxSystemServices* pSystem = karxSystemServices();
  if (!pSystem)
    return false;
  KaSmartPtr<KaStreamBuf> pStream = pSystem->createFile(path, Zev::kFileRead, Zev::kShareDenyNo, Zev::kOpenExisting);
  if (pStream.isNull())
    return false;
  const KaUInt64 size = pStream->length();
  // A shape file holds at most 65535 definitions of at most 2000 bytes each.
  if (size > (KaUInt64(1) << 28))
    return false;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  pStream->seek(0, KaDb::kSeekFromStart);
  if (size)
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(size));
  return read(bytes);
}

KaUInt16 KaShxShapeNames::numberOf(const KaString& name) const
{
  if (name.isEmpty())
    return 0;
  for (const Shape& shape : m_shapes)
    if (shape.name.iCompare(name.c_str()) == 0)
      return shape.number;
  return 0;
}

KaString KaShxShapeNames::nameOf(KaUInt16 number) const
{
  for (const Shape& shape : m_shapes)
    if (shape.number == number)
      return shape.name;
  return KaString();
}

const std::string* KaShxShapeNames::definitionOf(KaUInt16 number) const
{
  for (const Shape& shape : m_shapes)
    if (shape.number == number)
      return &shape.definition;
  return nullptr;
}
