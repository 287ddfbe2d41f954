/*
 * Keeps the property correction rules and moves them between three forms: the list in memory,
 * numbered values in the registry section, and a strict text file. The expert owns the list and
 * lends it to the rule editor and the check window, so both must let go of its pointers when the
 * list or its rules are freed. Writing and reading a rule file share one table of keys, whose
 * order fixes the order of lines in each block. Registry ordinals are taken as they come, while
 * file texts are checked before they are converted.
 */
#include "addin/correction/QVCorProp.h"

#include <memory>

#include "addin/core/QVFormResource.h"
#include "addin/core/QVUILib.h"
#include "addin/correction/QVCorPropCfg.h"
#include "addin/correction/QVFrmCorProp.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

QV_CLASS_IMPL(TPropDef, TComponent)
QV_CLASS_IMPL(TQVCorPropExpert, TCustomQVExpert)

QV_DEFINE_ENUM(TCompareOper, "coLarge", "coLess", "coLargeEqual", "coLessEqual", "coEqual", "coNotEqual")
QV_DEFINE_ENUM(TPropAction, "paWarn", "paCorrect")

const char* const CompareOperStr[6] = {">", "<", ">=", "<=", "=", "<>"};
// Both text tables are indexed by ordinal, so their order must stay that of TCompareOper and
// TPropAction.
const char* const PropActionStr[2] = {"Warn", "AutoCorrect"};

TCompareOper StrToCompareOper(const std::string& text) {
    if (text == ">") return TCompareOper::coLarge;
    if (text == "<") return TCompareOper::coLess;
    if (text == ">=") return TCompareOper::coLargeEqual;
    if (text == "<=") return TCompareOper::coLessEqual;
    if (text == "=") return TCompareOper::coEqual;
    return TCompareOper::coNotEqual;
}

TPropAction StrToPropAction(const std::string& text) {
    return text == "Warn" ? TPropAction::paWarn : TPropAction::paCorrect;
}

bool IsCompareOperText(std::string_view text) {
    for (const char* s : CompareOperStr)
        if (text == s) return true;
    return false;
}

bool IsPropActionText(std::string_view text) { return text == PropActionStr[0] || text == PropActionStr[1]; }

// The bound check is needed because a rule loaded from the registry can carry an ordinal such as
// 9, which would read past the table.
std::string CompareOperText(TCompareOper op) { return unsigned(op) < 6 ? CompareOperStr[unsigned(op)] : ""; }
std::string PropActionText(TPropAction action) { return unsigned(action) < 2 ? PropActionStr[unsigned(action)] : ""; }

// Compares the rule's own fields only; what TPropDef inherits from TComponent does not count.
bool TPropDef::SameRule(const TPropDef& o) const {
    return active_ == o.active_ && compName_ == o.compName_ && propName_ == o.propName_ && compare_ == o.compare_ &&
           value_ == o.value_ && action_ == o.action_ && toValue_ == o.toValue_;
}

QV_PUBLISHED(TPropDef) {
    p.Prop("Active", &TPropDef::Active, &TPropDef::SetActive);
    p.Prop("CompName", &TPropDef::CompName, &TPropDef::SetCompName);
    p.Prop("PropName", &TPropDef::PropName, &TPropDef::SetPropName);
    p.Prop("Compare", &TPropDef::Compare, &TPropDef::SetCompare);
    p.Prop("Value", &TPropDef::Value, &TPropDef::SetValue);
    p.Prop("Action", &TPropDef::Action, &TPropDef::SetAction);
    p.Prop("ToValue", &TPropDef::ToValue, &TPropDef::SetToValue);
}

// Only freeing changes the generation. Add need not, because each rule is a separate heap object
// whose address stays the same when the vector grows.
void TPropDefList::Clear() {
    ++generation_;
    items_.clear();
}

// --- rule files ---------------------------------------------------------------------
//
// A header line, then one block per rule:
//   [Rule 1]
//   Active=True
//   CompName="TButton"
//   ...
// every text quoted, with \" \\ \t \r \n inside the quotes.
namespace {

// The reader compares the first line with this text exactly, so changing it makes existing rule
// files unreadable.
const char* const kRuleFileHeader = "# Quorvel property correction rules";
// The order is shared: RulesToText lists its values in it, and RulesFromText numbers its cases 1
// to 6 by it. A new key has to be added in all three places.
const char* const kTextKeys[] = {"CompName", "PropName", "Compare", "Value", "Action", "ToValue"};

// Escaping the line breaks keeps every value on one line, which the reader relies on because it
// splits the text at each newline before it looks at quotes.
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// The text between the quotes, or false when it is not one quoted text.
bool Unquoted(std::string_view s, std::string& out) {
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    out.clear();
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash right before the last quote escapes that quote, so the text has no end: in
        // "a\" the backslash is at index 2 of 4 characters, and 2 + 2 >= 4 refuses it.
        if (i + 2 >= s.size()) return false;
        switch (s[++i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: return false;
        }
    }
    return true;
}

// The number is only checked for being digits, not for its value or order, so blocks may be moved
// or deleted by hand without renumbering. The shortest numbered header, "[Rule 1]", has 8
// characters.
bool IsRuleHeader(std::string_view line) {
    if (line == "[Rule]") return true;
    if (line.size() < 8 || line.substr(0, 6) != "[Rule " || line.back() != ']') return false;
    for (char c : line.substr(6, line.size() - 7))
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

ERuleFileError::ERuleFileError(const std::string& fileName, int line, const std::string& expected)
    : Exception(fileName + ":" + std::to_string(line) + ": " + expected) {}

// Numbers the blocks from 1 and ends lines with CR LF. The pointers must not be null; the rules
// stay the caller's.
std::string RulesToText(const std::vector<const TPropDef*>& rules) {
    std::string text = std::string(kRuleFileHeader) + "\r\n";
    int n = 0;
    for (const TPropDef* r : rules) {
        text += "\r\n[Rule " + std::to_string(++n) + "]\r\n";
        text += std::string("Active=") + (r->Active() ? "True" : "False") + "\r\n";
        const std::string values[] = {r->CompName(), r->PropName(), CompareOperText(r->Compare()), r->Value(),
                                      PropActionText(r->Action()), r->ToValue()};
        for (size_t i = 0; i < 6; ++i) text += std::string(kTextKeys[i]) + "=" + Quoted(values[i]) + "\r\n";
    }
    return text;
}

// Reads line by line, with expectKey as the state: a rule header moves it from -1 to 0, Active to
// 1, and each text one further until ToValue returns it to -1. The seven keys must therefore
// follow the header in fixed order with nothing between them; blank lines and "#" lines are
// skipped only between blocks. The first error throws and frees the rules read so far, so a caller
// gets the whole file or nothing.
std::vector<std::unique_ptr<TPropDef>> RulesFromText(std::string_view text, const std::string& fileName) {
    std::vector<std::unique_ptr<TPropDef>> rules;
    int lineNo = 0;
    size_t pos = 0;
    int expectKey = -1;  // -1: a rule header (or the end); 0: Active; 1..6: the texts
    bool headerSeen = false;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNo;
        // Files with plain LF line ends are read as well as those with CR LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!headerSeen) {
            if (line != kRuleFileHeader)
                throw ERuleFileError(fileName, lineNo, std::string("expected the first line \"") + kRuleFileHeader + "\"");
            headerSeen = true;
            continue;
        }
        if (expectKey < 0) {
            if (line.empty() || line[0] == '#') continue;
            if (!IsRuleHeader(line)) throw ERuleFileError(fileName, lineNo, "expected a rule header \"[Rule N]\"");
            rules.push_back(std::make_unique<TPropDef>());
            expectKey = 0;
            continue;
        }
        // There is a last rule here, because expectKey leaves -1 only after a header has added
        // one.
        TPropDef& rule = *rules.back();
        if (expectKey == 0) {
            if (line == "Active=True") rule.SetActive(true);
            else if (line == "Active=False") rule.SetActive(false);
            else throw ERuleFileError(fileName, lineNo, "expected Active=True or Active=False");
            expectKey = 1;
            continue;
        }
        const std::string key = kTextKeys[expectKey - 1];
        std::string value;
        // The key is compared together with its "=", and only a match goes on to Unquoted, so the
        // second substr cannot start past the end of a short line.
        if (line.substr(0, key.size() + 1) != key + "=" || !Unquoted(line.substr(key.size() + 1), value))
            throw ERuleFileError(fileName, lineNo, "expected " + key + "=\"...\" (a quoted text)");
        switch (expectKey) {
        case 1: rule.SetCompName(value); break;
        case 2: rule.SetPropName(value); break;
        case 3:
            // Checked before converting, because StrToCompareOper would turn a mistyped operator
            // into coNotEqual without complaint. The action below is checked for the same reason:
            // StrToPropAction falls back to paCorrect.
            if (!IsCompareOperText(value))
                throw ERuleFileError(fileName, lineNo, "expected Compare= one of \">\", \"<\", \">=\", \"<=\", \"=\", \"<>\"");
            rule.SetCompare(StrToCompareOper(value));
            break;
        case 4: rule.SetValue(value); break;
        case 5:
            if (!IsPropActionText(value))
                throw ERuleFileError(fileName, lineNo, "expected Action=\"Warn\" or Action=\"AutoCorrect\"");
            rule.SetAction(StrToPropAction(value));
            break;
        case 6: rule.SetToValue(value); break;
        }
        expectKey = expectKey == 6 ? -1 : expectKey + 1;
    }
    // Reached with no header only when the text is empty, since a wrong first line has already
    // thrown.
    if (!headerSeen) throw ERuleFileError(fileName, 1, std::string("expected the first line \"") + kRuleFileHeader + "\"");
    // The text ended inside a block. If Value was the last line read, expectKey is 5 and the
    // message asks for Action on the line after it.
    if (expectKey >= 0)
        throw ERuleFileError(fileName, lineNo + 1,
                             std::string("expected ") + (expectKey == 0 ? "Active" : kTextKeys[expectKey - 1]) +
                                 "= (the rule is cut short)");
    return rules;
}

std::vector<std::unique_ptr<TPropDef>> LoadRuleFile(const std::string& fileName) {
    return RulesFromText(ReadFileBytes(fileName), fileName);
}

// The full text is built before the write begins, so a failure while building it leaves the file
// alone.
void SaveRuleFile(const std::string& fileName, const std::vector<const TPropDef*>& rules) {
    WriteFileAtomic(fileName, RulesToText(rules));
}

// --- TQVCorPropExpert ------------------------------------------------------------
TQVCorPropExpert::TQVCorPropExpert() : rules_(std::make_unique<TPropDefList>()) {
    TCustomAction* action = GetAction();
    action->SetCaption("Correct Property");
    action->SetName("CorPropAction");
    action->SetHint("Correct Property Expert");
    action->OnExecute = Bind<&TQVCorPropExpert::CorPropActionExecute>(this);
    action->OnUpdate = Bind<&TQVCorPropExpert::CorPropActionUpdate>(this);
}

TQVCorPropExpert::~TQVCorPropExpert() {
    // A check window still up must not keep a list that goes now.
    if (auto* window = static_cast<TFormCorProp*>(FindFormByClass(&TFormCorProp::StaticClass())))
        if (window->PropDefList() == rules_.get()) window->SetPropDefList(nullptr);
}

// Answers for the configuration interface here and leaves all others to the base class.
void* TQVCorPropExpert::QueryInterface(const TGUID& iid) {
    if (void* p = QueryOneOf<IQVXConfigIntf>(this, iid)) return p;
    return TCustomQVExpert::QueryInterface(iid);
}

void TQVCorPropExpert::LoadSettings() {
    TCustomQVExpert::LoadSettings();
    TRegIniFile ini(GetSettingsKey());
    const std::string section = GetSectionName();
    // Rule values are numbered from 0, as in "CompName0" and "Active0". A value that is missing
    // reads as empty, inactive or ordinal 0.
    const int count = ini.ReadInteger(section, "DefCount", 0);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        // Held here until it is complete, so an exception from a read frees it; Add then takes
        // ownership.
        auto rule = std::make_unique<TPropDef>();
        rule->SetCompName(ini.ReadString(section, "CompName" + n, ""));
        rule->SetPropName(ini.ReadString(section, "PropName" + n, ""));
        rule->SetActive(ini.ReadBool(section, "Active" + n, false));
        rule->SetCompare(TCompareOper(uint8_t(ini.ReadInteger(section, "Compare" + n, 0))));
        rule->SetAction(TPropAction(uint8_t(ini.ReadInteger(section, "Action" + n, 0))));
        rule->SetToValue(ini.ReadString(section, "ToValue" + n, ""));
        rule->SetValue(ini.ReadString(section, "Value" + n, ""));
        rules_->Add(rule.release());
    }
}

void TQVCorPropExpert::SaveSettings() {
    TCustomQVExpert::SaveSettings();
    TRegIniFile ini(GetSettingsKey());
    const std::string section = GetSectionName();
    // LoadSettings reads only the numbers below this count, so values left over from a longer list
    // are ignored.
    ini.WriteInteger(section, "DefCount", rules_->Count());
    for (int i = 0; i < rules_->Count(); ++i) {
        const TPropDef* rule = rules_->Items(i);
        const std::string n = std::to_string(i);
        ini.WriteString(section, "CompName" + n, rule->CompName());
        ini.WriteString(section, "PropName" + n, rule->PropName());
        ini.WriteBool(section, "Active" + n, rule->Active());
        ini.WriteInteger(section, "Compare" + n, int(rule->Compare()));
        ini.WriteString(section, "Value" + n, rule->Value());
        ini.WriteString(section, "ToValue" + n, rule->ToValue());
        ini.WriteInteger(section, "Action" + n, int(rule->Action()));
    }
}

// The editor works on the expert's own list, not on a copy. The dialog is freed on return,
// whichever way it was closed.
void TQVCorPropExpert::Configure() {
    std::unique_ptr<TFormCorPropCfg> editor(TFormCorPropCfg::Create(Application()));
    editor->SetPropDefList(rules_.get());
    // Results listed in the check window refer to the rules it replaces.
    if (editor->ShowModal() == mrOk)
        if (auto* window = static_cast<TFormCorProp*>(FindFormByClass(&TFormCorProp::StaticClass())))
            window->ClearResults();
}

void TQVCorPropExpert::CorPropActionUpdate(TObject*) {}

// A check window that is already open is shown again with the list it has; only a new one is given
// the rules here.
void TQVCorPropExpert::CorPropActionExecute(TObject*) {
    auto* window = static_cast<TFormCorProp*>(FindFormByClass(&TFormCorProp::StaticClass()));
    if (!window) {
        window = TFormCorProp::Create(Application());
        window->SetPropDefList(rules_.get());
    }
    window->ShowWindow();
}

void QVCorProp_Initialization() { RegisterExpert(Intf<IInterface>(new TQVCorPropExpert)); }

// FindFormByClass returns one window at a time, hence the loop. It ends because a deleted form
// leaves the application's list of forms.
void QVCorProp_Finalization() {
    // The check window's code goes with the library: the window goes first.
    while (TCustomForm* window = FindFormByClass(&TFormCorProp::StaticClass())) delete window;
}

}  // namespace qv
