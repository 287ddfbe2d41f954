// The correct-property expert: correction rules (class, property,
// comparison, reference value, action, target value), their display texts,
// the rule list the expert owns and keeps in its registry section, and the
// rule files the rule editor reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "addin/core/QVExpert.h"
#include "platform/rtl/Classes.h"
#include "platform/streaming/TypInfo.h"

namespace qv {

// Stored as ordinals: the values are fixed.  A value read from the registry
// may lie outside the named ones; it is kept as it is.
enum class TCompareOper : uint8_t { coLarge, coLess, coLargeEqual, coLessEqual, coEqual, coNotEqual };
QV_DECLARE_ENUM(TCompareOper)
enum class TPropAction : uint8_t { paWarn, paCorrect };
QV_DECLARE_ENUM(TPropAction)

extern const char* const CompareOperStr[6];
extern const char* const PropActionStr[2];

// ">" "<" ">=" "<=" "=" exactly; every other text is coNotEqual.
TCompareOper StrToCompareOper(const std::string& text);
// "Warn" exactly is paWarn; every other text is paCorrect.
TPropAction StrToPropAction(const std::string& text);
// Whether the text is exactly one of the six operator texts / "Warn" or
// "AutoCorrect": the only texts a rule may be confirmed or read with.
bool IsCompareOperText(std::string_view text);
bool IsPropActionText(std::string_view text);
// The display text, or "" for an ordinal outside the tables.
std::string CompareOperText(TCompareOper op);
std::string PropActionText(TPropAction action);

// One rule.  The setters only store.
class TPropDef : public TComponent {
    QV_CLASS(TPropDef)
public:
    TPropDef() : TComponent(nullptr) {}

    bool Active() const { return active_; }
    void SetActive(bool v) { active_ = v; }
    const std::string& CompName() const { return compName_; }
    void SetCompName(const std::string& v) { compName_ = v; }
    const std::string& PropName() const { return propName_; }
    void SetPropName(const std::string& v) { propName_ = v; }
    TCompareOper Compare() const { return compare_; }
    void SetCompare(TCompareOper v) { compare_ = v; }
    const std::string& Value() const { return value_; }
    void SetValue(const std::string& v) { value_ = v; }
    TPropAction Action() const { return action_; }
    void SetAction(TPropAction v) { action_ = v; }
    const std::string& ToValue() const { return toValue_; }
    void SetToValue(const std::string& v) { toValue_ = v; }

    // All seven properties equal.
    bool SameRule(const TPropDef& other) const;

private:
    bool active_ = false;
    std::string compName_, propName_;
    TCompareOper compare_ = TCompareOper::coLarge;
    std::string value_;
    TPropAction action_ = TPropAction::paWarn;
    std::string toValue_;
};

// An ordered list that owns its rules.  Generation changes whenever rules
// are freed, so holders of rule pointers can tell theirs are gone.
class TPropDefList {
public:
    int Count() const { return int(items_.size()); }
    TPropDef* Items(int index) const { return items_.at(size_t(index)).get(); }
    void Add(TPropDef* rule) { items_.emplace_back(rule); }
    void Clear();
    uint64_t Generation() const { return generation_; }

private:
    std::vector<std::unique_ptr<TPropDef>> items_;
    uint64_t generation_ = 0;
};

// A rule file that cannot be read: the file, its line, what was expected.
class ERuleFileError : public Exception {
public:
    ERuleFileError(const std::string& fileName, int line, const std::string& expected);
};

// The text of a rule file holding these rules, in order.
std::string RulesToText(const std::vector<const TPropDef*>& rules);
// The rules of a rule file's text (owned by the caller); ERuleFileError
// naming fileName and the line on anything else.
std::vector<std::unique_ptr<TPropDef>> RulesFromText(std::string_view text, const std::string& fileName);
// Whole files; the write is atomic.  EFOpenError / EFCreateError when the
// file cannot be read / written.
std::vector<std::unique_ptr<TPropDef>> LoadRuleFile(const std::string& fileName);
void SaveRuleFile(const std::string& fileName, const std::vector<const TPropDef*>& rules);

class TQVCorPropExpert : public TCustomQVExpert, public virtual IQVXConfigIntf {
    QV_CLASS(TQVCorPropExpert)
public:
    TQVCorPropExpert();
    ~TQVCorPropExpert() override;
    void* QueryInterface(const TGUID& iid) override;

    std::string GetSectionName() override { return "CorrectProperty"; }
    std::string GetIDString() override { return "Quorvel.CorrectPropExpert"; }
    std::string GetName() override { return "CorrectPropExpert"; }
    std::string GetIconName() override { return "IDI_Correct"; }
    void Execute() override {}

    void LoadSettings() override;
    void SaveSettings() override;
    // Opens the rule editor on the rule list.
    void Configure() override;

    void CorPropActionExecute(TObject* sender);
    void CorPropActionUpdate(TObject* sender);

    TPropDefList& Rules() { return *rules_; }

private:
    std::unique_ptr<TPropDefList> rules_;
};

void QVCorProp_Initialization();
void QVCorProp_Finalization();

}  // namespace qv
