#ifndef KA_SYS_VAR_AUDITOR_H
#define KA_SYS_VAR_AUDITOR_H

#include "KaSysVarValidator.h"

#include <cmath>
#include <type_traits>

class KaDbAuditInfo;
class KaDbObject;

// A message of the catalogue by number, through the database's host services (else the audit context's,
// else the system services'); printf-style arguments (numbers, wide C strings).
KA_EXPORT KaString kaDbAuditMessage(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, unsigned int code, ...);

// What an auditor's reference rule finds of a stored id.
enum class KaSysVarReferenceCheck
{
  kGood,       // a live member of its table or dictionary, of its class
  kBad,        // null where null is refused, gone, erased, elsewhere or of another class
  kNotModelled // the table, dictionary or record is one the file module still carries, or its class is
               // not built: nothing can be said, so nothing is reported
};

// The reference checks of the auditor, out of line: they open objects and look classes up by name.
// allowNull: a null id is good. className: the class the object must be of ("AcDbLayerTableRecord").
KA_EXPORT KaSysVarReferenceCheck kaDbCheckRecordReference(KaDbDatabase* pDb, KaSysVarTable table,
                                                          const KaDbObjectId& id, bool allowNull,
                                                          const wchar_t* className);
KA_EXPORT KaSysVarReferenceCheck kaDbCheckEntryReference(KaDbDatabase* pDb, KaSysVarDictionary dictionary,
                                                         const KaDbObjectId& id, bool allowNull,
                                                         const wchar_t* className);
// The text of the error an open of the id for read (erased objects not opened) as the named class raises;
// empty when it opens as that class.
KA_EXPORT KaString kaDbOpenFailureText(const KaDbObjectId& id, const wchar_t* className);
// A text style that describes a shape file; false for what is no text style.
KA_EXPORT bool kaDbIsShapeFileStyle(const KaDbObjectId& id);
// The repairs of the reference rules: layer "0" (made when missing), linetype "ByLayer", text style
// "Standard", the standard dimension style and the multiline style "Standard" (made when missing); null
// where the drawing cannot give one.
KA_EXPORT KaDbObjectId kaDbAuditLayerZero(KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId kaDbAuditStandardMLStyle(KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId kaDbAuditStandardTextStyle(KaDbDatabase* pDb);
KA_EXPORT KaDbObjectId kaDbAuditStandardDimStyle(KaDbDatabase* pDb);
// The standard dimension style's name for the drawing's measurement: "Standard" or "ISO-25".
KA_EXPORT KaString kaDbStandardDimStyleName(KaDbDatabase* pDb);
// The four-text report line of one finding: counted found, printed, counted fixed when the audit repairs and
// the repair was made.
KA_EXPORT void kaDbAuditReport(KaDbAuditInfo* pAudit, const KaString& owner, const KaString& subject,
                               const KaString& error, const KaString& fix, bool repaired);
KA_EXPORT bool kaDbAuditRepairs(const KaDbAuditInfo* pAudit);
// The first two texts of an auditor's lines: "Database header" and 'System Variable "NAME"', or with an
// owner its name and the bare variable name.
KA_EXPORT KaString kaDbAuditOwnerName(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, const KaDbObject* pOwner);
KA_EXPORT KaString kaDbAuditSubjectName(KaDbDatabase* pDb, KaDbAuditInfo* pAudit, const wchar_t* name,
                                        const KaDbObject* pOwner);
KA_EXPORT KaString kaDbAuditColorText(const KaCmColor& color);

// The audit of one stored variable: the validator's rules on the stored value; instead of throwing, a
// rejected value is reported through the audit context and, when the audit repairs, the repair value is
// stored into the field (a plain store: no setter, notification or undo record). The fix text names the
// value really written; a rule that has no value to write reports the finding unrepaired.
template <class T>
class KaSysVarAuditor : public KaSysVarValidator<T>
{
  using Base = KaSysVarValidator<T>;

public:
  KaSysVarAuditor(KaDbDatabase* pDb, const wchar_t* name, T& stored, const T& repair, KaDbAuditInfo* pAudit,
                  const KaDbObject* pOwner = nullptr)
      : Base(pDb, name, stored), m_pAudit(pAudit), m_pStored(&stored), m_repair(repair), m_pOwner(pOwner)
  {
  }

  void ValidateNone() {}
  void ValidateBOOL() {}
  void ValidateColor() {}
  void ValidateDecSep() {}
  void ValidatePSName() {}

  template <class L, class H>
  void ValidateRange(L lo, H hi)
  {
    try
    {
      Base::ValidateRange(lo, hi);
    }
    catch (const KaError_InvalidSysvarValue&)
    {
      if constexpr (std::is_floating_point_v<T>)
        fixError(message(559, static_cast<double>(lo), static_cast<double>(hi)), setToText());
      else
        fixError(message(558, static_cast<int>(lo), static_cast<int>(hi)), setToText());
    }
  }
  void ValidateDouble(double lo, double hi)
  {
    try
    {
      Base::ValidateDouble(lo, hi);
    }
    catch (const KaError_InvalidSysvarValue&)
    {
      fixError(message(559, lo, hi), setToText());
    }
  }
  template <class B>
  void ValidateGr(B bound)
  {
    guard([&] { Base::ValidateGr(bound); }, 553);
  }
  template <class B>
  void ValidateEqGr(B bound)
  {
    guard([&] { Base::ValidateEqGr(bound); }, 554);
  }
  void ValidatePositive() { guard([&] { Base::ValidatePositive(); }, 554); }
  void ValidatePositiveNonZero() { guard([&] { Base::ValidatePositiveNonZero(); }, 553); }
  void ValidatePDMODE() { guard([&] { Base::ValidatePDMODE(); }, 563); }
  void ValidateNonZero() { guard([&] { Base::ValidateNonZero(); }, 557); }
  void ValidateLineWeight(bool standardOnly) { guard([&] { Base::ValidateLineWeight(standardOnly); }, 563); }
  void ValidateCmColor() { guard([&] { Base::ValidateCmColor(); }, 563); }
  void ValidateTransparency() { guard([&] { Base::ValidateTransparency(); }, 563); }
  // The range alone: the annotative-object walk is the setter's business.
  void ValidateANNOTATIVEDWG() { ValidateRange(0, 1); }
  // Not below 0 (a NaN neither), and 0 under an annotative current multileader style (while that style's
  // class waits, the sign alone).
  void ValidateMLeaderScale()
  {
    bool bad = !(this->m_value >= 0);
    if (!bad && this->m_value != 0 && this->m_pDb)
    {
      try
      {
        bad = kaDbIsCurrentMLeaderStyleAnnotative(this->m_pDb);
      }
      catch (const KaError&)
      {
      }
    }
    if (bad)
      fixError(message(563), setToText());
  }

  // ---- Reference rules (object ids) ----
  void ValidateLayer(bool allowNull)
  {
    referenceRule(kaDbCheckRecordReference(this->m_pDb, kKaSysVarLayerTable, this->m_value, allowNull,
                                           L"AcDbLayerTableRecord"),
                  [&] { return kaDbAuditLayerZero(this->m_pDb); }, KaString(L"0"));
  }
  void ValidateLinetype(bool allowNull)
  {
    referenceRule(kaDbCheckRecordReference(this->m_pDb, kKaSysVarLinetypeTable, this->m_value, allowNull,
                                           L"AcDbLinetypeTableRecord"),
                  [&] { return this->m_pDb->getLinetypeByLayerId(); }, KaString(L"ByLayer"));
  }
  void ValidateTextStyle(bool allowNull)
  {
    if (allowNull && this->m_value.isNull())
      return;
    KaString error;
    const KaSysVarReferenceCheck check = kaDbCheckRecordReference(this->m_pDb, kKaSysVarTextStyleTable,
                                                                  this->m_value, false, L"AcDbTextStyleTableRecord");
    if (check == KaSysVarReferenceCheck::kNotModelled)
      return;
    if (check == KaSysVarReferenceCheck::kBad)
    {
      // A record that does not open as a text style is named by the open's own error.
      error = kaDbOpenFailureText(this->m_value, L"AcDbTextStyleTableRecord");
      if (error.isEmpty())
        error = message(546);
    }
    else if (kaDbIsShapeFileStyle(this->m_value))
      error = message(547);
    if (error.isEmpty())
      return;
    repairWith(error, [&] { return kaDbAuditStandardTextStyle(this->m_pDb); }, KaString(L"Standard"));
  }
  void ValidateDimStyle()
  {
    referenceRule(kaDbCheckRecordReference(this->m_pDb, kKaSysVarDimStyleTable, this->m_value, false,
                                           L"AcDbDimStyleTableRecord"),
                  [&] { return kaDbAuditStandardDimStyle(this->m_pDb); }, kaDbStandardDimStyleName(this->m_pDb),
                  true);
  }
  void ValidateUcsRec() { nullingRule(kaDbCheckRecordReference(this->m_pDb, kKaSysVarUcsTable, this->m_value, true, L"AcDbUCSTableRecord"), 579); }
  void ValidateMLStyle()
  {
    referenceRule(kaDbCheckEntryReference(this->m_pDb, kKaSysVarMLStyleDictionary, this->m_value, false,
                                          L"AcDbMlineStyle"),
                  [&] { return kaDbAuditStandardMLStyle(this->m_pDb); }, KaString(L"Standard"));
  }
  void ValidateTableStyle() { entryRule(kKaSysVarTableStyleDictionary, L"AcDbTableStyle", 579); }
  void ValidateViewDetailStyle() { entryRule(kKaSysVarDetailViewStyleDictionary, L"AcDbDetailViewStyle", 579); }
  void ValidateViewSectionStyle() { entryRule(kKaSysVarSectionViewStyleDictionary, L"AcDbSectionViewStyle", 579); }
  void ValidateMLeaderStyle() { entryRule(kKaSysVarMLeaderStyleDictionary, L"AcDbMLeaderStyle", 579); }
  void ValidateVisualStyle() { entryRule(kKaSysVarVisualStyleDictionary, L"AcDbVisualStyle", 579); }
  void ValidateMaterial() { entryRule(kKaSysVarMaterialDictionary, L"AcDbMaterial", 618); }

  // One finding: counted, printed with the owner and the variable, and when repairing the repair value
  // stored and counted fixed.
  void fixError(const KaString& error, const KaString& fix)
  {
    const bool repair = kaDbAuditRepairs(m_pAudit);
    kaDbAuditReport(m_pAudit, ownerText(), subjectText(), error, fix, repair);
    if (repair)
      *m_pStored = m_repair;
  }

private:
  // The first two texts of a finding's line, made for a finding only: nearly every variable has none.
  KaString ownerText() const { return kaDbAuditOwnerName(this->m_pDb, m_pAudit, m_pOwner); }
  KaString subjectText() const { return kaDbAuditSubjectName(this->m_pDb, m_pAudit, this->m_name, m_pOwner); }
  template <class... Args>
  KaString message(unsigned int code, Args... args) const
  {
    return kaDbAuditMessage(this->m_pDb, m_pAudit, code, args...);
  }
  template <class Check>
  void guard(const Check& check, unsigned int errorCode)
  {
    try
    {
      check();
    }
    catch (const KaError_InvalidSysvarValue&)
    {
      fixError(message(errorCode), setToText());
    }
  }
  // "Set to <the repair value>" in the form of the value's type.
  KaString setToText() const
  {
    if constexpr (std::is_floating_point_v<T>)
      return message(568, static_cast<double>(m_repair));
    else if constexpr (std::is_same_v<T, bool>)
      return message(m_repair ? 578 : 577);
    else if constexpr (std::is_same_v<T, KaCmColor>)
      return message(570, kaDbAuditColorText(m_repair).c_str());
    else if constexpr (std::is_same_v<T, KaCmTransparency>)
      return message(615);
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
      return message(569, static_cast<int>(m_repair));
    else
      return KaString();
  }

  // A record that must be there: repaired to the id the drawing gives (the fix text its name); with none,
  // the finding is reported unrepaired.
  // byRecord: a repair is named by the record written, which may stand in for the standard one.
  template <class Repair>
  void referenceRule(KaSysVarReferenceCheck check, const Repair& repair, const KaString& name, bool byRecord = false)
  {
    if (check != KaSysVarReferenceCheck::kBad)
      return;
    repairWith(message(563), repair, name, byRecord);
  }
  template <class Repair>
  void repairWith(const KaString& error, const Repair& repair, KaString name, bool byRecord = false)
  {
    const bool repairs = kaDbAuditRepairs(m_pAudit);
    // Named as the drawing stands before the repair.
    const KaString owner = ownerText();
    const KaString subject = subjectText();
    KaDbObjectId replacement;
    if (repairs)
      replacement = repair();
    if (replacement.isNull())
    {
      // Nothing to write: a null would be as wrong as what is there.
      kaDbAuditReport(m_pAudit, owner, subject, error, repairs ? KaString() : name, false);
      return;
    }
    if (byRecord || name.isEmpty())
      if (const KaString written = kaDbAuditRecordName(replacement); !written.isEmpty())
        name = written;
    m_repair = replacement;
    kaDbAuditReport(m_pAudit, owner, subject, error, name, true);
    *m_pStored = m_repair;
  }
  // A reference that may be null: repaired to the caller's repair value (null).
  void nullingRule(KaSysVarReferenceCheck check, unsigned int fixCode)
  {
    if (check == KaSysVarReferenceCheck::kBad)
      fixError(message(563), message(fixCode));
  }
  void entryRule(KaSysVarDictionary dictionary, const wchar_t* className, unsigned int fixCode)
  {
    nullingRule(kaDbCheckEntryReference(this->m_pDb, dictionary, this->m_value, true, className), fixCode);
  }
  static KaString kaDbAuditRecordName(const KaDbObjectId& id);

  KaDbAuditInfo* m_pAudit;
  T* m_pStored;
  T m_repair;
  const KaDbObject* m_pOwner;
};

KA_EXPORT KaString kaDbAuditObjectName(const KaDbObjectId& id);

template <class T>
KaString KaSysVarAuditor<T>::kaDbAuditRecordName(const KaDbObjectId& id)
{
  return kaDbAuditObjectName(id);
}

#endif
