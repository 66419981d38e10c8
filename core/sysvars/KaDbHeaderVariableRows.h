#ifndef KA_DB_HEADER_VARIABLE_ROWS_H
#define KA_DB_HEADER_VARIABLE_ROWS_H

// Readers of the Setter and Entry columns of KaDbHeaderVariables.inc, for row macros: each takes the
// column as written in the row (Set(Range(0, 2)), Entry(Int16, None)) and pastes it onto a prefix.

// How the database sets a variable.
enum class KaHvSetterKind
{
  kNone,        // read only: raw stores alone
  kProtocol,    // the generated setter: validate, compare, announce, record undo, store
  kWaitsInRun,  // a setter of its own, not built yet, owning an opcode of the run
  kWaitsOwn,    // a setter of its own, not built yet, outside the run
  kOwn,         // a setter of its own, written by hand, outside the run (its rule named for the reader)
  kOwnInRun     // a setter of its own, written by hand, owning an opcode of the run
};

constexpr bool kaHvInOpcodeRun(KaHvSetterKind kind)
{
  return kind == KaHvSetterKind::kProtocol || kind == KaHvSetterKind::kWaitsInRun || kind == KaHvSetterKind::kOwnInRun;
}

// The result-buffer form of a value in the system-variable dictionary (the getter's result type).
enum class KaSysVarForm
{
  kNone,          // no entry
  kReal,          // 5001
  kAngle,         // 5008
  kFlag,          // 5003, 0 or 1
  kBoolean,       // 290
  kInt8,          // 280
  kInt16,         // 5003 (also unsigned 16-bit values and enumerations)
  kInt32,         // 5010 (also unsigned 32-bit values)
  kInt64,         // 160
  kText,          // 5005
  kTransparency,  // 5005, "ByLayer", "ByBlock", "." or the transparency percentage
  kColor,         // 5011
  kPoint2d,       // 5002, z = 0
  kRecord,        // 330, the object's handle
  kDate,          // 5001, Julian date with the day fraction
  kCodePage,      // 5003
  kScale          // 5005, the annotation scale's name
};

// The converter between a value's stored form and its hand-written form.
enum class KaSysVarConverter
{
  kNone,
  kBool,
  kUInt8,
  kColor,
  kCodePage,
  kTextStyle,
  kLayer,
  kLinetype,
  kDimStyle,
  kUcs,
  kMLStyle,
  kVisualStyle,
  kMaterial,
  kTableStyle,
  kMLeaderStyle,
  kDetailViewStyle,
  kSectionViewStyle,
  kArrowBlock,
  kDecSep
};

constexpr bool kaSysVarConverterSuits(KaSysVarForm form, KaSysVarConverter converter)
{
  switch (converter)
  {
  case KaSysVarConverter::kNone:
    return true;
  case KaSysVarConverter::kBool:
    return form == KaSysVarForm::kBoolean;
  case KaSysVarConverter::kUInt8:
    return form == KaSysVarForm::kInt8;
  case KaSysVarConverter::kColor:
    return form == KaSysVarForm::kColor;
  case KaSysVarConverter::kCodePage:
    return form == KaSysVarForm::kCodePage;
  case KaSysVarConverter::kDecSep:
    return form == KaSysVarForm::kInt16;
  default:
    return form == KaSysVarForm::kRecord;
  }
}

#define KA_HV_EMIT(...) __VA_ARGS__
#define KA_HV_DROP(...)

#define KA_HV_SETTER_KIND(Setter) KA_HV_SETTER_KIND_##Setter
#define KA_HV_SETTER_KIND_Set(Rule) KaHvSetterKind::kProtocol
#define KA_HV_SETTER_KIND_Waits(Run, What, Rule) KaHvSetterKind::kWaits##Run
#define KA_HV_SETTER_KIND_None(Rule) KaHvSetterKind::kNone
#define KA_HV_SETTER_KIND_Own(Rule) KaHvSetterKind::kOwn
#define KA_HV_SETTER_KIND_OwnInRun(Rule) KaHvSetterKind::kOwnInRun

// KA_HV_IF_SETTER(Setter)(tokens): the tokens for a variable with a typed setter of any kind.
#define KA_HV_IF_SETTER(Setter) KA_HV_IF_SETTER_##Setter
#define KA_HV_IF_SETTER_Set(Rule) KA_HV_EMIT
#define KA_HV_IF_SETTER_Waits(Run, What, Rule) KA_HV_EMIT
#define KA_HV_IF_SETTER_None(Rule) KA_HV_DROP
#define KA_HV_IF_SETTER_Own(Rule) KA_HV_EMIT
#define KA_HV_IF_SETTER_OwnInRun(Rule) KA_HV_EMIT

// KA_HV_UNLESS_SETTER(Setter)(tokens): the tokens for a variable the database only reads.
#define KA_HV_UNLESS_SETTER(Setter) KA_HV_UNLESS_SETTER_##Setter
#define KA_HV_UNLESS_SETTER_Set(Rule) KA_HV_DROP
#define KA_HV_UNLESS_SETTER_Waits(Run, What, Rule) KA_HV_DROP
#define KA_HV_UNLESS_SETTER_None(Rule) KA_HV_EMIT
#define KA_HV_UNLESS_SETTER_Own(Rule) KA_HV_DROP
#define KA_HV_UNLESS_SETTER_OwnInRun(Rule) KA_HV_DROP

// KA_HV_IF_PROTOCOL(Setter)(tokens) and KA_HV_IF_WAITS(Setter)(tokens): by the kind of the setter.
#define KA_HV_IF_PROTOCOL(Setter) KA_HV_IF_PROTOCOL_##Setter
#define KA_HV_IF_PROTOCOL_Set(Rule) KA_HV_EMIT
#define KA_HV_IF_PROTOCOL_Waits(Run, What, Rule) KA_HV_DROP
#define KA_HV_IF_PROTOCOL_None(Rule) KA_HV_DROP
#define KA_HV_IF_WAITS(Setter) KA_HV_IF_WAITS_##Setter
#define KA_HV_IF_WAITS_Set(Rule) KA_HV_DROP
#define KA_HV_IF_WAITS_Waits(Run, What, Rule) KA_HV_EMIT
#define KA_HV_IF_WAITS_None(Rule) KA_HV_DROP
#define KA_HV_IF_PROTOCOL_Own(Rule) KA_HV_DROP
#define KA_HV_IF_WAITS_Own(Rule) KA_HV_DROP
#define KA_HV_IF_PROTOCOL_OwnInRun(Rule) KA_HV_DROP
#define KA_HV_IF_WAITS_OwnInRun(Rule) KA_HV_DROP

// The validator call of a protocol setter (ValidateRange(0, 2)); what a waiting setter waits for.
#define KA_HV_RULE(Setter) KA_HV_RULE_##Setter
#define KA_HV_RULE_Set(Rule) Validate##Rule
// The header audit's check of the stored value, in every form of the column (ValidateRange(0, 2)).
#define KA_HV_AUDIT_RULE(Setter) KA_HV_AUDIT_RULE_##Setter
#define KA_HV_AUDIT_RULE_Set(Rule) Validate##Rule
#define KA_HV_AUDIT_RULE_Waits(Run, What, Rule) Validate##Rule
#define KA_HV_AUDIT_RULE_None(Rule) Validate##Rule
#define KA_HV_AUDIT_RULE_Own(Rule) Validate##Rule
#define KA_HV_AUDIT_RULE_OwnInRun(Rule) Validate##Rule
#define KA_HV_WAITS_FOR(Setter) KA_HV_WAITS_FOR_##Setter
#define KA_HV_WAITS_FOR_Waits(Run, What, Rule) What

#define KA_HV_ENTRY_FORM(Entry) KA_HV_ENTRY_FORM_##Entry
#define KA_HV_ENTRY_FORM_Entry(Form, Converter) KaSysVarForm::k##Form
#define KA_HV_ENTRY_FORM_NoEntry() KaSysVarForm::kNone
#define KA_HV_ENTRY_CONVERTER(Entry) KA_HV_ENTRY_CONVERTER_##Entry
#define KA_HV_ENTRY_CONVERTER_Entry(Form, Converter) KaSysVarConverter::k##Converter
#define KA_HV_ENTRY_CONVERTER_NoEntry() KaSysVarConverter::kNone

// KA_HV_IF_ENTRY(Entry)(tokens): the tokens for a variable the dictionary holds.
#define KA_HV_IF_ENTRY(Entry) KA_HV_IF_ENTRY_##Entry
#define KA_HV_IF_ENTRY_Entry(Form, Converter) KA_HV_EMIT
#define KA_HV_IF_ENTRY_NoEntry() KA_HV_DROP

#endif
