// The system-variable dictionary's entries for the variables the database stores (the dimension and header
// tables), their build, and the database's access by name.

#include "KaDbDatabase.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDmUtil.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseInternal.h"
#include "KaDbHeaderValueProtocol.h"
#include "KaDbQuasiVariables.h"
#include "KaSysVarValidator.h"
#include "KaDbSysVarDict.h"
#include "KaDbSysVarNameConverters.h"
#include "KaDbSymbolTableAccess.h"
#include "KaDbDictionary.h"
#include "KaDbHostAppServices.h"
#include "KaDbUnitsFormatter.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResBuf.h"
#include "KaCodePages.h"
#include "KaVarValRef.h"
#include "KaSysVarValueWriters.h"

#include <cmath>
#include <type_traits>

using KaDbDatabaseInternal::waitsFor;

namespace
{
using Form = KaSysVarForm;

// Gives the percentage as the opposite of the alpha: an alphaPercent of 0.25 becomes "75".
// Rounding matters because 100.0 * 0.29 falls just under 29 in floating point: lround gives 29 and
// the text "71", where plain truncation would give "72". The two inherited methods are tested
// first, and a value that is neither inherited nor given by alpha reads as ".".
KaString transparencyText(const KaCmTransparency& transparency)
{
  if (transparency.isByLayer())
    return KaString(L"ByLayer");
  if (transparency.isByBlock())
    return KaString(L"ByBlock");
  if (!transparency.isByAlpha())
    return KaString(L".");
  return KaString().format(L"%d", 100 - static_cast<int>(std::lround(100.0 * transparency.alphaPercent())));
}

// The stored form of a value: the result buffer its entry's getter gives.
template <Form form, class T>
KaResBufPtr toResBuf(const T& value)
{
  // The form is a template argument, so the branch is picked when the entry is compiled and the
  // others are discarded; that lets each branch use members that only its own type has. The
  // static_assert at the end depends on the form, so it stops the build only when a form without a
  // branch is actually used.
  if constexpr (form == Form::kReal)
    return KaResBuf::newRb(5001, static_cast<double>(value));
  else if constexpr (form == Form::kAngle)
    return KaResBuf::newRb(5008, static_cast<double>(value));
  else if constexpr (form == Form::kFlag)
  {
    // The buffer is made as a 16-bit integer first and the helper then fills in the flag.
    // Form::kBoolean, by contrast, keeps a real boolean under 290, and mapBool turns that one into
    // the integer form when it is read by hand.
    KaResBufPtr pValue = KaResBuf::newRb(5003, KaInt16(0));
    KATBOOL_to_resbuf(static_cast<bool>(value), pValue.get());
    return pValue;
  }
  else if constexpr (form == Form::kBoolean)
    return KaResBuf::newRb(290, static_cast<bool>(value));
  else if constexpr (form == Form::kInt8)
    return KaResBuf::newRb(280, static_cast<KaInt8>(value));
  else if constexpr (form == Form::kInt16 || form == Form::kCodePage)
    return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
  else if constexpr (form == Form::kInt32)
    return KaResBuf::newRb(5010, static_cast<KaInt32>(value));
  else if constexpr (form == Form::kInt64)
    return KaResBuf::newRb(160, static_cast<KaInt64>(value));
  else if constexpr (form == Form::kText)
    return KaResBuf::newRb(5005, value);
  else if constexpr (form == Form::kTransparency)
    return KaResBuf::newRb(5005, transparencyText(value));
  else if constexpr (form == Form::kColor)
  {
    KaResBufPtr pValue = KaResBuf::newRb(5011);
    pValue->setColor(value);
    return pValue;
  }
  else if constexpr (form == Form::kPoint2d)
    return KaResBuf::newRb(5002, KaGePoint3d(value.x, value.y, 0.0));
  else if constexpr (form == Form::kRecord)
  {
    KaResBufPtr pValue = KaResBuf::newRb(330);
    pValue->setObjectId(value);
    return pValue;
  }
  else if constexpr (form == Form::kDate)
    return KaResBuf::newRb(5001, value.julianFraction());
  else if constexpr (form == Form::kScale)
  {
    // A database without a current scale reads as the empty text, and this is settled before the
    // scale access is asked for, so that case works without it.
    if (value.isNull())
      return KaResBuf::newRb(5005, KaString());
    const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
    // The next statement dereferences pAccess, so the code relies on waitsFor not returning.
    if (!pAccess)
      waitsFor(L"CANNOSCALE", L"the annotation scales (the current scale's name)");
    return KaResBuf::newRb(5005, pAccess->nameOf(value.get()));
  }
  else
    static_assert(form != form, "no result buffer for this form");
}

// The new value of a header variable in its stored type.
template <Form form, class T>
T headerValue(const KaResBuf* pValue, KaDbDatabase* pDb, const wchar_t* name)
{
  // Scales are the one form that cannot be taken straight from the buffer: the buffer holds a
  // name, while the setter wants the object. Everything else is converted by KaVarValRef, which is
  // given the variable's name along with the value.
  if constexpr (form == Form::kScale)
  {
    // A scale by its name in the drawing's collection; a name it lacks is refused.
    const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
    if (!pAccess)
      waitsFor(name, L"the annotation scales (the scale of a name)");
    const KaString scaleName = KaVarValRef(pValue, pDb, name).as<KaString>();
    // The runtime is initialized for this database before its collection is searched for the name.
    pAccess->initializeRuntime(pDb);
    T pScale = pAccess->contextNamed(pDb, scaleName);
    if (pScale.isNull())
      throw KaError_InvalidSysvarValue(KaString(name));
    return pScale;
  }
  else
    return KaVarValRef(pValue, pDb, name).as<T>();
}

// ---- Converters between the stored and the hand-written form ----

void mapBool(KaDbDatabase*, KaResBuf* pValue, int direction)
{
  // All converters share one convention: direction 1 turns the hand-written form into the stored
  // one, and any other direction turns the stored form back. They rewrite the buffer in place.
  // Here a hand-written 2 is refused rather than taken as true, and the refusal comes before the
  // type is changed, so the buffer is left as it came.
  if (direction == 1)
  {
    const KaInt16 value = pValue->getInt16();
    if (value != 0 && value != 1)
      throw KaError_InvalidSysvarValue(KaString(), 0, 1);
    pValue->setRestype(290);
    pValue->setBool(value == 1);
    return;
  }
  // The boolean is read as an argument, before the helper starts to rewrite the same buffer.
  KATBOOL_to_resbuf(pValue->getBool(), pValue);
}

// Stores a number from 0 to 255 in a signed byte. A hand-written 200 is kept as -56; on the way
// back the cast to KaUInt8 makes it 200 again before it is widened. Without that cast the sign
// would be carried along and the user would see -56.
void mapUInt8(KaDbDatabase*, KaResBuf* pValue, int direction)
{
  if (direction == 1)
  {
    // The hand-written number must be a byte: a larger one is refused rather than cut to its low bits.
    const KaInt16 value = pValue->getInt16();
    if (value < 0 || value > 255)
      throw KaError_InvalidSysvarValue(KaString(), 0, 255);
    pValue->setRestype(280);
    pValue->setInt8(static_cast<KaInt8>(value));
    return;
  }
  const KaUInt8 value = static_cast<KaUInt8>(pValue->getInt8());
  pValue->setRestype(5003);
  pValue->setInt16(static_cast<KaInt16>(value));
}

// The old value is taken out before setRestype, because a result buffer's type says which kind of
// value it holds. The other converters that change the type keep to the same order: read, check or
// convert, set the type, set the value.
void mapColor(KaDbDatabase*, KaResBuf* pValue, int direction)
{
  if (direction == 1)
  {
    const KaCmColor colour = KaDbUnitsFormatter::unformatColor(pValue->getString());
    pValue->setRestype(5011);
    pValue->setColor(colour);
    return;
  }
  const KaString text = KaDbUnitsFormatter::formatColor(pValue->getColor());
  pValue->setRestype(5005);
  pValue->setString(text);
}

// Exchanges a one-character text for its character code: "," is stored as 44 and 44 reads back as
// ",". An empty text and a longer one are both refused.
void mapDecSep(KaDbDatabase*, KaResBuf* pValue, int direction)
{
  if (direction == 1)
  {
    const KaString text = pValue->getString();
    if (text.getLength() != 1)
      throw KaError(eInvalidInput);
    pValue->setRestype(5003);
    pValue->setInt16(static_cast<KaInt16>(text[0]));
    return;
  }
  // Going through KaUInt16 keeps a code above 0x7FFF, which is negative as a 16-bit integer, from
  // being sign-extended where wchar_t is wider than 16 bits. The trailing 0 ends the string.
  const wchar_t character[2] = {static_cast<wchar_t>(static_cast<KaUInt16>(pValue->getInt16())), 0};
  pValue->setRestype(5005);
  pValue->setString(KaString(character));
}

// Styles, visual styles and materials by their key in the database's dictionary of them (made when missing).
// Written, an empty name and the standard name stand for the null id unless the dictionary holds them; any
// other name the dictionary does not hold is refused. Read, an id it does not hold gives the standard name.
template <KaSysVarConverter converter>
void mapDictionaryItem(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  using C = KaSysVarConverter;
  // The database is needed in both directions, as it supplies the dictionary and resolves the ids.
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbObjectId dictionaryId;
  KaString noneName;
  // Visual styles, materials and multiline styles leave noneName empty, so they have no name that
  // stands for the null id. An unknown visual style or material name is then refused, and an id
  // that the dictionary lacks reads as the empty text.
  if constexpr (converter == C::kVisualStyle)
    dictionaryId = pDb->getVisualStyleDictionaryId(true);
  else if constexpr (converter == C::kMaterial)
    dictionaryId = pDb->getMaterialDictionaryId(true);
  else if constexpr (converter == C::kMLStyle)
    dictionaryId = pDb->getMLStyleDictionaryId(true);
  else if constexpr (converter == C::kTableStyle || converter == C::kMLeaderStyle)
  {
    dictionaryId = converter == C::kTableStyle ? pDb->getTableStyleDictionaryId(true)
                                               : pDb->getMLeaderStyleDictionaryId(true);
    noneName = KaString(L"Standard");
  }
  else
  {
    dictionaryId = converter == C::kDetailViewStyle ? pDb->getDetailViewStyleDictionaryId(true)
                                                    : pDb->getSectionViewStyleDictionaryId(true);
    // The standard name follows the drawing's units. In a metric drawing the null id reads as
    // "Metric50", and writing "Metric50" gives the null id if the dictionary has no such key;
    // writing "Imperial24" there is refused unless the dictionary holds it.
    noneName = KaString(pDb->getMEASUREMENT() == KaDb::kMetric ? L"Metric50" : L"Imperial24");
  }
  KaSmartPtr<KaDbDictionary> pDictionary = KaDbDictionary::cast(dictionaryId.safeOpenObject(KaDb::kForRead, true).get());
  if (pDictionary.isNull())
    throw KaError(eNotThatKindOfClass);
  // The dictionary is asked before the standard name is considered, so a real entry called
  // "Standard" yields its own id and the null id is only the fallback. An empty name skips the
  // lookup and goes straight to the null id.
  if (direction == 1)
  {
    const KaString name = pValue->getString();
    KaDbObjectId id;
    if (!name.isEmpty())
      id = pDictionary->getAt(name);
    // The multiline styles give the null id for any name they do not hold.
    if (id.isNull() && !name.isEmpty() && name != noneName && converter != C::kMLStyle)
      throw KaError(eInvalidInput, name);
    pValue->setRestype(330);
    pValue->setObjectId(id);
    return;
  }
  if constexpr (converter == C::kMLStyle)
  {
    // Only a multiline style has a name to give; it is the key its dictionary holds it under.
    const KaDbObjectId id = pValue->getObjectId(pDb);
    KaDbObjectPtr pStyle = id.safeOpenObject(KaDb::kForRead);
    // The class is checked by name through the run-time class description, so any other object
    // behind the id is refused instead of being named by whatever dictionary owns it.
    if (!pStyle->isA() || pStyle->isA()->name() != KaString(L"AcDbMlineStyle"))
      throw KaError(eNotThatKindOfClass);
    KaSmartPtr<KaDbDictionary> pOwner =
        KaDbDictionary::cast(pStyle->ownerId().isNull() ? KaDbObjectPtr() : pStyle->ownerId().openObject(KaDb::kForRead));
    pValue->setRestype(5005);
    // The owner is preferred because it is the dictionary that actually holds the style; the
    // database's own dictionary is used only when the owner is missing or is not a dictionary.
    pValue->setString(pOwner.isNull() ? pDictionary->nameAt(id) : pOwner->nameAt(id));
    return;
  }
  KaString name = pDictionary->nameAt(pValue->getObjectId(pDb));
  // The null id that writing a standard name may have stored comes back here as that same name,
  // which closes the round trip.
  if (name.isEmpty())
    name = noneName;
  pValue->setRestype(5005);
  pValue->setString(name);
}

// Records of the layer, linetype, text style and UCS tables by their name. Written, the name is looked up as
// the table looks names up (case ignored) among its live records; a name it does not hold is refused (the
// empty name of a UCS is the world UCS, the null id). Read, the null id gives the empty name.
template <KaSysVarConverter converter>
void mapTableRecord(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  using C = KaSysVarConverter;
  if (!pDb)
    throw KaError(eNoDatabase);
  // Works through two small functions handed to kadbRewriteName, one from name to id and one from
  // id to name. Dimension styles take this path as well.
  const KaDbSymbolTableAccess* pAccess = &kadbSymbolTableAccessFor(L"the system-variable name converter");
  const auto findId = [&](const KaString& name) {
    KaDbObjectId tableId;
    if constexpr (converter == C::kTextStyle)
      tableId = pDb->getTextStyleTableId();
    else if constexpr (converter == C::kLayer)
      tableId = pDb->getLayerTableId();
    else if constexpr (converter == C::kDimStyle)
      tableId = pDb->getDimStyleTableId();
    else if constexpr (converter == C::kUcs)
    {
      tableId = pDb->getUCSTableId();
      // Returns before the table is opened. For the other tables an empty name goes on to the
      // lookup and is refused if no record is found.
      if (name.isEmpty())
        return KaDbObjectId();
    }
    else
      tableId = pDb->getLinetypeTableId();
    KaDbObjectPtr pTable = tableId.safeOpenObject(KaDb::kForRead);
    const KaDbSymbolTable* pSymbols = pAccess->asTable(pTable.get());
    // A table the file module still carries has no records to look names up in.
    if (!pSymbols)
      waitsFor(L"the system-variable name converter", L"the symbol table class of the table it names");
    const KaDbObjectId id = pAccess->recordAt(pSymbols, name);
    if (id.isNull())
      throw KaError(eInvalidInput, name);
    return id;
  };
  kadbRewriteName(pDb, pValue, direction, findId, [&](const KaDbObjectId& id) { return pAccess->recordName(id); });
}

// A code page by its name in the run-time library's list. Written, the name is looked up without case; a name
// the list does not hold is refused. Read, the name in upper case; a number the list does not hold is refused
// rather than given a name it does not have.
void mapCodePage(KaDbDatabase*, KaResBuf* pValue, int direction)
{
  if (direction == 1)
  {
    const KaString name = pValue->getString();
    const int number = KaCodePages::numberOf(name.toUtf8());
    // A negative number is how the list reports an unknown name, so it must be caught before the
    // cast to 16 bits.
    if (number < 0)
      throw KaError(eInvalidInput, name);
    pValue->setRestype(5003);
    pValue->setInt16(static_cast<KaInt16>(number));
    return;
  }
  const KaInt16 number = pValue->getInt16();
  const char* name = KaCodePages::nameOf(number);
  // The error carries the number itself, since there is no name to report.
  if (!name)
    throw KaError(eInvalidInput, KaString().format(L"code page %d", static_cast<int>(number)));
  KaString text(name);
  text.makeUpper();
  pValue->setRestype(5005);
  pValue->setString(text);
}

// An arrow block by its arrow name: written, "." and the empty name are no block (the null id) and any
// other name is the arrow block of that name (KaDmUtil::getArrowId); read, the block's name without its
// underscore.
void mapArrowBlock(KaDbDatabase* pDb, KaResBuf* pValue, int direction)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  if (direction == 1)
  {
    const KaString name = pValue->getString();
    const KaDbObjectId id = name.isEmpty() || name == L"." ? KaDbObjectId() : KaDmUtil::getArrowId(name, pDb);
    pValue->setRestype(330);
    pValue->setObjectId(id);
    return;
  }
  const KaDbObjectId id = pValue->getObjectId(pDb);
  pValue->setRestype(5005);
  pValue->setString(KaDmUtil::arrowName(id));
}

// Takes the place of a conversion for converters that have no function of their own. The variable
// can still be registered and read or set by its stored form; only a conversion through this
// function ends in waitsFor.
template <KaSysVarConverter converter>
void mapWaiting(KaDbDatabase*, KaResBuf*, int)
{
  waitsFor(L"the system-variable name converter", L"the records it names");
}

// Picks the conversion function for a table entry at registration. A null result means that the
// stored and the hand-written form are the same. Template instances appear one by one because the
// converter has to be a compile-time constant, so a new converter needs its own case here; until
// then it falls to mapWaiting.
constexpr KaSysVarInfo::MapType mapTypeOf(KaSysVarConverter converter)
{
  using C = KaSysVarConverter;
  switch (converter)
  {
  case C::kNone:
    return nullptr;
  case C::kBool:
    return &mapBool;
  case C::kUInt8:
    return &mapUInt8;
  case C::kColor:
    return &mapColor;
  case C::kDecSep:
    return &mapDecSep;
  case C::kCodePage:
    return &mapCodePage;
  case C::kVisualStyle:
    return &mapDictionaryItem<C::kVisualStyle>;
  case C::kMaterial:
    return &mapDictionaryItem<C::kMaterial>;
  case C::kMLStyle:
    return &mapDictionaryItem<C::kMLStyle>;
  case C::kTableStyle:
    return &mapDictionaryItem<C::kTableStyle>;
  case C::kMLeaderStyle:
    return &mapDictionaryItem<C::kMLeaderStyle>;
  case C::kDetailViewStyle:
    return &mapDictionaryItem<C::kDetailViewStyle>;
  case C::kSectionViewStyle:
    return &mapDictionaryItem<C::kSectionViewStyle>;
  case C::kTextStyle:
    return &mapTableRecord<C::kTextStyle>;
  case C::kLayer:
    return &mapTableRecord<C::kLayer>;
  case C::kLinetype:
    return &mapTableRecord<C::kLinetype>;
  case C::kDimStyle:
    return &mapTableRecord<C::kDimStyle>;
  case C::kUcs:
    return &mapTableRecord<C::kUcs>;
  case C::kArrowBlock:
    return &mapArrowBlock;
  default:
    return &mapWaiting<C::kNone>;
  }
}

// ---- The entries ----

#define KA_DB_DIMENSION_ENTRY(Name, name, Type, Code, Imperial, Metric, Rule, Entry, ...)                        \
  static_assert(kaSysVarFormSuits<Type>(KA_HV_ENTRY_FORM(Entry)), #name ": its form does not suit its type");    \
  static_assert(kaSysVarConverterSuits(KA_HV_ENTRY_FORM(Entry), KA_HV_ENTRY_CONVERTER(Entry)),                  \
                #name ": its converter does not suit its form");                                                \
  KaResBufPtr getDimension_##name(const KaDbDatabase* pDb)                                                       \
  {                                                                                                              \
    return pDb ? toResBuf<KA_HV_ENTRY_FORM(Entry)>(pDb->name()) : KaResBufPtr();                                 \
  }                                                                                                              \
  void setDimension_##name(KaDbDatabase* pDb, const KaResBuf* pValue)                                            \
  {                                                                                                              \
    if (pDb)                                                                                                     \
      pDb->set##Name(KaVarValRef(pValue, pDb, L## #name).as<Type>());                                            \
  }
// Expands the table into one getter and one setter per dimension variable. The two static_asserts
// tie each row's form to its C++ type and its converter to its form, so a mismatched row stops the
// build instead of producing a wrong buffer. A null database gives a null buffer on reading and is
// ignored on writing.
KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_ENTRY)
#undef KA_DB_DIMENSION_ENTRY

#define KA_DB_HEADER_ENTRY(Name, Type, Imperial, Metric, Setter, Entry, ...)                                     \
  KA_HV_IF_ENTRY(Entry)(KaResBufPtr getHeader_##Name(const KaDbDatabase* pDb) {                                 \
    return pDb ? toResBuf<KA_HV_ENTRY_FORM(Entry)>(pDb->get##Name()) : KaResBufPtr();                            \
  })                                                                                                             \
  KA_HV_IF_ENTRY(Entry)(KA_HV_IF_SETTER(Setter)(void setHeader_##Name(KaDbDatabase* pDb, const KaResBuf* pValue) { \
    if (pDb)                                                                                                     \
      pDb->set##Name(headerValue<KA_HV_ENTRY_FORM(Entry), Type>(pValue, pDb, L## #Name));                        \
  }))
KA_DB_HEADER_VARIABLES(KA_DB_HEADER_ENTRY)
#undef KA_DB_HEADER_ENTRY

// ---- The host application's variables: one value per host services, shared by its databases ----

KaDbHostAppServices* hostOf(const KaDbDatabase* pDb, const wchar_t* name)
{
  // Callers must have checked pDb already, as it is dereferenced here at once. The variable's name
  // only serves the error text.
  KaDbHostAppServices* pHost = pDb->appServices();
  if (!pHost)
    throw KaError(eNullObjectPointer, KaString(name) + KaString(L": the database has no host services"));
  return pHost;
}

// Checked, announced to the event source, stored in the host services, also when unchanged; no undo.
#define KA_DB_HOST_ENTRY(Name, Type, Default, Kind, Rule, Entry)                                                 \
  static_assert(kaSysVarFormSuits<Type>(KA_HV_ENTRY_FORM(Entry)), #Name ": its form does not suit its type");    \
  static_assert(kaSysVarConverterSuits(KA_HV_ENTRY_FORM(Entry), KA_HV_ENTRY_CONVERTER(Entry)),                  \
                #Name ": its converter does not suit its form");                                                \
  KaResBufPtr getHost_##Name(const KaDbDatabase* pDb)                                                            \
  {                                                                                                              \
    return pDb ? toResBuf<KA_HV_ENTRY_FORM(Entry)>(hostOf(pDb, L## #Name)->get##Name()) : KaResBufPtr();         \
  }                                                                                                              \
  void setHost_##Name(KaDbDatabase* pDb, const KaResBuf* pValue)                                                 \
  {                                                                                                              \
    if (!pDb)                                                                                                    \
      return;                                                                                                    \
    const Type value = KaVarValRef(pValue, pDb, L## #Name).as<Type>();                                           \
    KaSysVarValidator<Type>(pDb, L## #Name, value).Validate##Rule;                                               \
    KaDbHostAppServices* pHost = hostOf(pDb, L## #Name);                                                         \
    KaString upper(L## #Name);                                                                                   \
    upper.makeUpper();                                                                                           \
    KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, upper);                                                   \
    pHost->set##Name(value);                                                                                     \
    KaDbHeaderValueProtocol::fireSysVarChanged(pDb, upper);                                                      \
  }
// In each setter the order matters: the value is converted, validated and the host found before
// the first event is fired, so a refused value is neither announced nor stored. The events name
// only the database passed in, although the stored value belongs to the host services that its
// other databases share.
KA_HOST_APP_VARIABLES(KA_DB_HOST_ENTRY)
#undef KA_DB_HOST_ENTRY

void registerHostEntries()
{
#define KA_DB_REGISTER_HOST(Name, Type, Default, Kind, Rule, Entry) \
  kadbRegisterSysVar(KaString(L## #Name), &getHost_##Name, &setHost_##Name, mapTypeOf(KA_HV_ENTRY_CONVERTER(Entry)));
  KA_HOST_APP_VARIABLES(KA_DB_REGISTER_HOST)
#undef KA_DB_REGISTER_HOST
}

// DIMADEC by name also takes -1: the current DIMDEC.
void setDimadecByName(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb)
    return;
  // The value is checked against -1 to 8 and -1 is then replaced by a copy of DIMDEC. With DIMDEC
  // at 4, asking for -1 stores 4, and a later change of DIMDEC does not alter it.
  KaInt16 value = KaVarValRef(pValue, pDb, L"dimadec").as<KaInt16>();
  if (value < -1 || value > 8)
    throw KaError_InvalidSysvarValue(KaString(L"dimadec"), -1, 8);
  if (value == -1)
    value = pDb->dimdec();
  pDb->setDimadec(value);
}

// A drawing whose model space holds annotative entities keeps ANNOTATIVEDWG 0: the check stores it and the
// value asked for is refused, as the database's own setter refuses it.
void setAnnotativeDwgByName(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb)
    return;
  // This runs before the value is looked at, so while annotative entities are present any value is
  // refused, 0 included.
  if (KaDbDatabaseImpl::getImpl(pDb)->checkAnnotativeObjects(pDb))
    throw KaError_InvalidSysvarValue(KaString(L"ANNOTATIVEDWG"));
  setHeader_ANNOTATIVEDWG(pDb, pValue);
}

// Walks the same table that produced the functions above, so a row added there gets its accessors
// and its registration together.
void registerDimensionEntries()
{
#define KA_DB_REGISTER_DIMENSION(Name, name, Type, Code, Imperial, Metric, Rule, Entry, ...) \
  kadbRegisterSysVar(KaString(L## #name), &getDimension_##name, &setDimension_##name,       \
                     mapTypeOf(KA_HV_ENTRY_CONVERTER(Entry)));
  KA_DIMENSION_VARIABLES(KA_DB_REGISTER_DIMENSION)
#undef KA_DB_REGISTER_DIMENSION
}

// Rows not marked as entries are skipped. A row marked as having no setter is registered with a
// null one, which setSysVar later reports as read-only.
void registerHeaderEntries()
{
#define KA_DB_REGISTER_HEADER(Name, Type, Imperial, Metric, Setter, Entry, ...)                                 \
  KA_HV_IF_ENTRY(Entry)(kadbRegisterSysVar(KaString(L## #Name), &getHeader_##Name,                              \
                                           KA_HV_IF_SETTER(Setter)(&setHeader_##Name)                           \
                                               KA_HV_UNLESS_SETTER(Setter)(nullptr),                            \
                                           mapTypeOf(KA_HV_ENTRY_CONVERTER(Entry)));)
  KA_DB_HEADER_VARIABLES(KA_DB_REGISTER_HEADER)
#undef KA_DB_REGISTER_HEADER
}

// ---- Values by name that no file holds ----

constexpr KaInt16 kFirstUserStringOpcode = 369;
// The user strings take the five codes from 369 to 373, directly below this one. The replay
// depends on that: it treats everything from the first code up to, but not including, this one as
// an index into the strings.
constexpr KaInt16 kBindTypeOpcode = 374;

// Works on its own copy of the date. If the conversion fails because the date is out of range, the
// date is still returned, so reading such a variable does not fail; any other error is passed on.
KaDbDate localTime(KaDbDate date)
{
  try
  {
    date.universalToLocal();
  }
  catch (const KaError& e)
  {
    if (e.code() != eOutOfRange)
      throw;
  }
  return date;
}

// The member function called here has already converted the time to local, so the Julian number in
// the buffer is local as well. The same holds for TDUPDATE.
KaResBufPtr getTDCREATE(const KaDbDatabase* pDb)
{
  return pDb ? toResBuf<Form::kDate>(pDb->getTDCREATE()) : KaResBufPtr();
}

KaResBufPtr getTDUPDATE(const KaDbDatabase* pDb)
{
  return pDb ? toResBuf<Form::kDate>(pDb->getTDUPDATE()) : KaResBufPtr();
}

KaResBufPtr getUNDOMARKS(const KaDbDatabase* pDb)
{
  return pDb ? KaResBuf::newRb(5010, static_cast<KaInt32>(pDb->getUNDOMARKS())) : KaResBufPtr();
}

// A user string or BINDTYPE: announced to the event source only, recorded for undo also when unchanged.
template <class T>
void changeTransient(KaDbDatabase* pDb, const KaString& name, KaInt16 opcode, T& stored, const T& value)
{
  // Checked first, so a database that may not be written to gets no record, no event and no
  // change.
  pDb->assertWriteEnabled(false, true);
  if (KaDbUndoFiler* pFiler = pDb->undoFiler())
  {
    pFiler->wrClass(KaDbDatabase::desc());
    pFiler->wrInt16(opcode);
    // Writes the old value, which is why it stands before the assignment. Class, opcode and value
    // form the record that replayTransientUndo picks up after the opcode; the type written here
    // must match what it reads there.
    KaDbHeaderValueProtocol::write(pFiler, stored);
  }
  KaDbHeaderValueProtocol::fireSysVarWillChange(pDb, name);
  stored = value;
  KaDbHeaderValueProtocol::fireSysVarChanged(pDb, name);
}

template <int index>
KaResBufPtr getUserString(const KaDbDatabase* pDb)
{
  return pDb ? KaResBuf::newRb(5005, KaDbDatabaseImpl::getImpl(pDb)->m_userStrings[index]) : KaResBufPtr();
}

template <int index>
void setUserString(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb)
    return;
  // The events carry the name with its asterisk, while the + 1 below drops it for the conversion.
  // For index 2 the event name is "*USERS3", the conversion sees "USERS3" and the undo opcode is
  // 369 + 2 = 371.
  static const wchar_t* const kNames[] = {L"*USERS1", L"*USERS2", L"*USERS3", L"*USERS4", L"*USERS5"};
  // The text is read before anything is recorded or announced, so a buffer without one changes nothing.
  const KaString text = KaVarValRef(pValue, pDb, kNames[index] + 1).as<KaString>();
  changeTransient(pDb, KaString(kNames[index]), static_cast<KaInt16>(kFirstUserStringOpcode + index),
                  KaDbDatabaseImpl::getImpl(pDb)->m_userStrings[index], text);
}

KaResBufPtr getBINDTYPE(const KaDbDatabase* pDb)
{
  return pDb ? KaResBuf::newRb(5003, KaDbDatabaseImpl::getImpl(pDb)->m_bindType) : KaResBufPtr();
}

void setBINDTYPE(KaDbDatabase* pDb, const KaResBuf* pValue)
{
  if (!pDb)
    return;
  const KaInt16 value = KaVarValRef(pValue, pDb, L"BINDTYPE").as<KaInt16>();
  // Only 0 and 1 pass, and the check precedes changeTransient so that a refused value leaves no
  // undo record.
  KaSysVarValidator<KaInt16>(pDb, L"BINDTYPE", value).ValidateRange(0, 1);
  changeTransient(pDb, KaString(L"BINDTYPE"), kBindTypeOpcode, KaDbDatabaseImpl::getImpl(pDb)->m_bindType, value);
}

void registerTransientEntries()
{
  // A null setter makes the three computed values read-only. The null converters mean that none of
  // these variables has a separate hand-written form. The template index counts from 0, so USERS1
  // is index 0.
  kadbRegisterSysVar(KaString(L"TDCREATE"), &getTDCREATE, nullptr, nullptr);
  kadbRegisterSysVar(KaString(L"TDUPDATE"), &getTDUPDATE, nullptr, nullptr);
  kadbRegisterSysVar(KaString(L"UNDOMARKS"), &getUNDOMARKS, nullptr, nullptr);
  kadbRegisterSysVar(KaString(L"USERS1"), &getUserString<0>, &setUserString<0>, nullptr);
  kadbRegisterSysVar(KaString(L"USERS2"), &getUserString<1>, &setUserString<1>, nullptr);
  kadbRegisterSysVar(KaString(L"USERS3"), &getUserString<2>, &setUserString<2>, nullptr);
  kadbRegisterSysVar(KaString(L"USERS4"), &getUserString<3>, &setUserString<3>, nullptr);
  kadbRegisterSysVar(KaString(L"USERS5"), &getUserString<4>, &setUserString<4>, nullptr);
  kadbRegisterSysVar(KaString(L"BINDTYPE"), &getBINDTYPE, &setBINDTYPE, nullptr);
}

// Changes the registered entry in place and keeps its getter and converter. The entry must already
// exist, otherwise the call throws, so a misspelled name or a call made too early shows up while
// the dictionary is being built.
void replaceSetter(const wchar_t* name, KaSysVarInfo::Setter setter)
{
  KaSmartPtr<KaSysVarInfo> pInfo = kadbSysVarInfo(KaString(name));
  if (pInfo.isNull())
    throw KaError(eInvalidInput, KaString(name));
  pInfo->setter = setter;
}

// Turns an unknown name into an error, so callers can use the result without a null check.
KaSmartPtr<KaSysVarInfo> entryOf(const KaString& name)
{
  KaSmartPtr<KaSysVarInfo> pInfo = kadbSysVarInfo(name);
  if (pInfo.isNull())
    throw KaError(eInvalidInput, KaString(L"unknown system variable ") + name);
  return pInfo;
}
} // namespace

namespace
{
// Each replaceSetter call has to follow the registration of its variable: DIMADEC comes from the
// dimension table and ANNOTATIVEDWG from the header table.
void registerAllEntries()
{
  registerDimensionEntries();
  replaceSetter(L"DIMADEC", &setDimadecByName);
  registerHeaderEntries();
  registerHostEntries();
  registerTransientEntries();
  replaceSetter(L"ANNOTATIVEDWG", &setAnnotativeDwgByName);
  KaDbQuasiVariables::registerAll();
}
} // namespace

// Passes the registration as a callback, leaving it to kadbCreateSysVarDicts to run it.
void kadbInitSysVarDict()
{
  kadbCreateSysVarDicts(&registerAllEntries);
}

// The universal time is what the database stores; the local time is worked out at each call and is
// not kept.
KaDbDate KaDbDatabase::getTDCREATE() const
{
  return localTime(m_pDbImpl->getTDUCREATE());
}

KaDbDate KaDbDatabase::getTDUPDATE() const
{
  return localTime(m_pDbImpl->getTDUUPDATE());
}

// Expects the class and the opcode to have been read already and takes only the value from the
// filer. The fields are set directly, so this function fires no events and writes no new record.
// For an opcode that is not one of its own it returns false with nothing read, leaving the filer
// where it was for the caller.
bool KaDbDatabaseInternal::replayTransientUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  // Opcode 371 gives index 2, the string of USERS3.
  if (opcode >= kFirstUserStringOpcode && opcode < kBindTypeOpcode)
    pImpl->m_userStrings[opcode - kFirstUserStringOpcode] = pFiler->rdString();
  else if (opcode == kBindTypeOpcode)
    pImpl->m_bindType = pFiler->rdInt16();
  else
    return false;
  return true;
}

// Returns the value in its stored form; the entry's converter is not applied. A colour variable
// thus comes back as a colour buffer, not as text.
KaSmartPtr<KaResBuf> KaDbDatabase::getSysVar(const KaString& name) const
{
  const KaSysVarInfo::Getter getter = entryOf(name)->getter;
  return getter(this);
}

// The checks run in a fixed order: unknown name, read-only variable, missing value. A null value
// for a read-only variable is therefore reported as read-only. The value goes to the setter
// without passing the entry's converter, so hand-written text for a style or layer has to be
// converted beforehand.
void KaDbDatabase::setSysVar(const KaString& name, const KaResBuf* pValue)
{
  const KaSmartPtr<KaSysVarInfo> pInfo = entryOf(name);
  if (!pInfo->setter)
    throw KaError(eNotApplicable, name + KaString(L" is read-only"));
  if (!pValue)
    throw KaError(eInvalidInput, KaString(L"no value for ") + name);
  pInfo->setter(this, pValue);
}
