/*
 * Builds the component palette and creates components, including those of classes that exist only
 * as run-time class information. The first call that needs the catalogue walks kCatalogue once,
 * turning described rows into registered classes with property tables; later calls share that one
 * TCatalogue. Generic and derived form classes are added to it on demand and looked up again by
 * upper-case name. CreateComponent then climbs from a run-time class to the nearest ancestor in
 * Makers and builds that platform object with the requested class on top. DeclaredParentClass and
 * AddNamedMethod work on source text and on a class's method table instead.
 */
#include "platform/streaming/Catalogue.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/rtl/SysUtils.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// Objects of classes made at run time: a platform class underneath, the
// run-time class on top, and a property bag for what the platform class
// does not hold itself.
struct TNoExtraBag {};

// Adds the property bag only when Base does not already derive from TPropertyBag; a second copy
// would make the bag's members ambiguous. The empty TNoExtraBag takes its place in that case.
template <class Base>
class TDescribed final
    : public Base,
      public std::conditional_t<std::is_base_of_v<TPropertyBag, Base>, TNoExtraBag, TPropertyBag> {
public:
    // While Base's constructor runs, cls_ is not set yet and virtual calls still reach Base's own
    // ClassType, so code in that constructor sees the platform class, not cls.
    TDescribed(TClass cls, TComponent* owner) : Base(owner), cls_(cls) {}
    TClass ClassType() const override { return cls_; }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        Base::Notification(component, operation);
        // The bag's references are outside what Base knows about, so a removed component has to be
        // dealt with here as well, after Base has handled the removal.
        if (operation == TOperation::opRemove) ForgetReference(*this, component);
    }

private:
    TClass cls_;
};

using TMaker = TComponent* (*)(TClass cls, TComponent* owner);

// One plain function per platform class, so that the differing constructors all fit the TMaker
// pointer type stored in Makers.
template <class B>
TComponent* MakeDescribed(TClass cls, TComponent* owner) {
    return new TDescribed<B>(cls, owner);
}

// The platform class a run-time class's objects are built on, by the name
// of the nearest ancestor found here.
const std::map<std::string, TMaker>& Makers() {
    // Keys are matched exactly, including letter case, against TClassInfo::Name. An abstract
    // ancestor maps to a concrete class that can be instantiated, such as TCustomMemo to TMemo. A
    // more specific entry wins because the search starts at the class itself: TSavePictureDialog
    // climbs through TOpenPictureDialog and stops at TOpenDialog before it could get to
    // TCommonDialog.
    static const std::map<std::string, TMaker> makers{
        {"TComponent", &MakeDescribed<TComponent>},
        {"TControl", &MakeDescribed<TGraphicControl>},
        {"TGraphicControl", &MakeDescribed<TGraphicControl>},
        {"TWinControl", &MakeDescribed<TWinControl>},
        {"TCustomControl", &MakeDescribed<TCustomControl>},
        {"TCustomForm", &MakeDescribed<TForm>},
        {"TForm", &MakeDescribed<TForm>},
        {"TCustomLabel", &MakeDescribed<TLabel>},
        {"TCustomEdit", &MakeDescribed<TEdit>},
        {"TCustomMemo", &MakeDescribed<TMemo>},
        {"TButton", &MakeDescribed<TButton>},
        {"TCustomCheckBox", &MakeDescribed<TCheckBox>},
        {"TCustomGroupBox", &MakeDescribed<TGroupBox>},
        {"TCustomComboBox", &MakeDescribed<TComboBox>},
        {"TCustomListBox", &MakeDescribed<TListBox>},
        {"TCustomPanel", &MakeDescribed<TPanel>},
        {"TCommonDialog", &MakeDescribed<TCommonDialog>},
        {"TOpenDialog", &MakeDescribed<TOpenDialog>},
        {"TSaveDialog", &MakeDescribed<TSaveDialog>},
    };
    return makers;
}

// ---------------------------------------------------------------------------
// The catalogue.  Classes the platform implements appear with their page
// only; described classes give their parent, the usual control property
// groups, and their own properties as "Name=Type[@Default]" items, where
// Type is Int (Int! is always written), Bool, Str, Float, Event, Strings,
// Font, Picture, Ref:TClass, E:TEnumType:id,id,... or S:TSetType:id,id,...
// (the default of a set is its members joined by "+").
struct TDescription {
    const char* Name;
    const char* Parent;  // nullptr: a class the platform implements
    const char* Page;    // nullptr: not on the palette
    // The cp bits passed to PublishControl. They count only for classes that descend from
    // TControl, and 0 publishes no group.
    unsigned Groups;
    const char* Properties;
};

constexpr unsigned kWin = cpWindowed;
constexpr unsigned kWinCap = cpWindowed | cpCaption;
constexpr unsigned kGraphic = cpStandard;

// Row order matters: a parent or a Ref target has to be registered before the row that names it,
// or TComponent is used in its place. TCustomRadioGroup therefore stands before TRadioGroup, and
// TDdeClientConv before TDdeClientItem. Items are split at blanks, so no item may contain one.
const TDescription kCatalogue[] = {
    // Standard
    {"TFrame", "TCustomControl", "Standard", kWin, "AutoScroll=Bool@True"},
    {"TMainMenu", nullptr, "Standard", 0, nullptr},
    {"TPopupMenu", nullptr, "Standard", 0, nullptr},
    {"TLabel", nullptr, "Standard", 0, nullptr},
    {"TEdit", nullptr, "Standard", 0, nullptr},
    {"TMemo", nullptr, "Standard", 0, nullptr},
    {"TButton", nullptr, "Standard", 0, nullptr},
    {"TCheckBox", nullptr, "Standard", 0, nullptr},
    {"TRadioButton", nullptr, "Standard", 0, nullptr},
    {"TListBox", nullptr, "Standard", 0, nullptr},
    {"TComboBox", nullptr, "Standard", 0, nullptr},
    {"TScrollBar", nullptr, "Standard", 0, nullptr},
    {"TGroupBox", nullptr, "Standard", 0, nullptr},
    {"TCustomRadioGroup", "TCustomGroupBox", nullptr, 0, nullptr},
    {"TRadioGroup", "TCustomRadioGroup", "Standard", kWinCap, "Columns=Int@1 ItemIndex=Int@-1 Items=Strings OnClick=Event"},
    {"TPanel", nullptr, "Standard", 0, nullptr},
    {"TActionList", nullptr, "Standard", 0, nullptr},
    // Additional
    {"TBitBtn", nullptr, "Additional", 0, nullptr},
    {"TSpeedButton", nullptr, "Additional", 0, nullptr},
    {"TCustomMaskEdit", "TCustomEdit", nullptr, 0, nullptr},
    {"TMaskEdit", "TCustomMaskEdit", "Additional", kWin,
     "AutoSelect=Bool@True AutoSize=Bool@True BorderStyle=E:TBorderStyle:bsNone,bsSingle@bsSingle "
     "CharCase=E:TEditCharCase:ecNormal,ecUpperCase,ecLowerCase@ecNormal EditMask=Str MaxLength=Int@0 "
     "PasswordChar=Int@0 ReadOnly=Bool@False Text=Str OnChange=Event"},
    {"TStringGrid", nullptr, "Additional", 0, nullptr},
    {"TCustomGrid", "TCustomControl", nullptr, 0, nullptr},
    {"TDrawGrid", "TCustomGrid", "Additional", kWin,
     "ColCount=Int@5 DefaultColWidth=Int@64 DefaultRowHeight=Int@24 FixedCols=Int@1 FixedRows=Int@1 "
     "RowCount=Int@5 OnDrawCell=Event OnSelectCell=Event"},
    {"TImage", nullptr, "Additional", 0, nullptr},
    {"TShape", nullptr, "Additional", 0, nullptr},
    {"TBevel", nullptr, "Additional", 0, nullptr},
    {"TScrollingWinControl", "TWinControl", nullptr, 0, nullptr},
    {"TScrollBox", "TScrollingWinControl", "Additional", kWin,
     "AutoScroll=Bool@True BorderStyle=E:TBorderStyle:bsNone,bsSingle@bsSingle"},
    {"TCheckListBox", "TCustomListBox", "Additional", kWin,
     "AllowGrayed=Bool@False Columns=Int@0 ItemHeight=Int@13 Items=Strings Sorted=Bool@False OnClickCheck=Event"},
    {"TSplitter", "TGraphicControl", "Additional", cpAlign | cpColor | cpHint,
     "Beveled=Bool@False MinSize=Int@30 ResizeStyle=E:TResizeStyle:rsNone,rsLine,rsUpdate,rsPattern@rsPattern "
     "OnMoved=Event"},
    {"TCustomStaticText", "TWinControl", nullptr, 0, nullptr},
    {"TStaticText", "TCustomStaticText", "Additional", kWinCap,
     "Alignment=E:TAlignment:taLeftJustify,taRightJustify,taCenter@taLeftJustify AutoSize=Bool@True "
     "BorderStyle=E:TStaticBorderStyle:sbsNone,sbsSingle,sbsSunken@sbsNone FocusControl=Ref:TWinControl"},
    {"TControlBar", "TCustomControl", "Additional", kWin, "AutoSize=Bool@False RowSize=Int@26"},
    {"TApplicationEvents", "TComponent", "Additional", 0,
     "OnException=Event OnHint=Event OnIdle=Event OnMessage=Event OnShortCut=Event"},
    {"TValueListEditor", "TCustomGrid", "Additional", kWin, "Strings=Strings KeyOptions=S:TKeyOptions:keyEdit,keyAdd,keyDelete,keyUnique@"},
    {"TLabeledEdit", "TCustomEdit", "Additional", kWin,
     "LabelPosition=E:TLabelPosition:lpAbove,lpBelow,lpLeft,lpRight@lpAbove LabelSpacing=Int@3 Text=Str OnChange=Event"},
    {"TColorBox", "TCustomComboBox", "Additional", kWin, "DefaultColorColor=Int@0 Selected=Int@0"},
    // Win32
    {"TTabControl", nullptr, "Win32", 0, nullptr},
    {"TPageControl", nullptr, "Win32", 0, nullptr},
    {"TImageList", nullptr, "Win32", 0, nullptr},
    {"TCustomRichEdit", "TCustomMemo", nullptr, 0, nullptr},
    {"TRichEdit", "TCustomRichEdit", "Win32", kWin,
     "HideScrollBars=Bool@True Lines=Strings MaxLength=Int@0 PlainText=Bool@False ReadOnly=Bool@False "
     "ScrollBars=E:TScrollStyle:ssNone,ssHorizontal,ssVertical,ssBoth@ssNone WantReturns=Bool@True "
     "WantTabs=Bool@False WordWrap=Bool@True OnChange=Event OnSelectionChange=Event"},
    {"TTrackBar", "TWinControl", "Win32", kWin,
     "Frequency=Int@1 LineSize=Int@1 Max=Int@10 Min=Int@0 Orientation=E:TTrackBarOrientation:trHorizontal,trVertical@trHorizontal "
     "PageSize=Int@2 Position=Int@0 TickMarks=E:TTickMark:tmBottomRight,tmTopLeft,tmBoth@tmBottomRight "
     "TickStyle=E:TTickStyle:tsNone,tsAuto,tsManual@tsAuto OnChange=Event"},
    {"TProgressBar", nullptr, "Win32", 0, nullptr},
    {"TCustomUpDown", "TWinControl", nullptr, 0, nullptr},
    {"TUpDown", "TCustomUpDown", "Win32", cpAlign | cpHint | cpTab | cpMouse,
     "Associate=Ref:TWinControl Increment=Int@1 Max=Int@100 Min=Int@0 Orientation=E:TUDOrientation:udHorizontal,udVertical@udVertical "
     "Position=Int@0 Thousands=Bool@True Wrap=Bool@False OnChanging=Event"},
    {"THotKey", nullptr, "Win32", 0, nullptr},
    {"TAnimate", "TWinControl", "Win32", cpAlign | cpHint | cpColor,
     "Active=Bool@False CommonAVI=E:TCommonAVI:aviNone,aviFindFolder,aviFindFile,aviFindComputer,aviCopyFiles,aviCopyFile,aviRecycleFile,aviEmptyRecycle,aviDeleteFile@aviNone "
     "FileName=Str Repetitions=Int@0 Transparent=Bool@True"},
    {"TDateTimeColors", nullptr, nullptr, 0, nullptr},
    {"TDateTimePicker", "TWinControl", "Win32", kWin,
     "Date=Float DateFormat=E:TDTDateFormat:dfShort,dfLong@dfShort Kind=E:TDateTimeKind:dtkDate,dtkTime@dtkDate "
     "ShowCheckbox=Bool@False Checked=Bool@True Time=Float OnChange=Event"},
    {"TMonthCalendar", "TWinControl", "Win32", kWin, "Date=Float MultiSelect=Bool@False WeekNumbers=Bool@False OnClick=Event"},
    {"TCustomTreeView", "TWinControl", nullptr, 0, nullptr},
    {"TTreeView", "TCustomTreeView", "Win32", kWin,
     "AutoExpand=Bool@False HideSelection=Bool@True Images=Ref:TCustomImageList Indent=Int! ReadOnly=Bool@False "
     "RowSelect=Bool@False ShowButtons=Bool@True ShowLines=Bool@True ShowRoot=Bool@True SortType=E:TSortType:stNone,stData,stText,stBoth@stNone "
     "OnChange=Event OnExpanded=Event"},
    {"TListView", nullptr, "Win32", 0, nullptr},
    {"THeaderControl", "TWinControl", "Win32", cpAlign | cpFont | cpHint | cpDrag | cpBiDi,
     "FullDrag=Bool@True HotTrack=Bool@False Style=E:THeaderStyle:hsButtons,hsFlat@hsButtons OnSectionClick=Event"},
    {"TStatusBar", "TWinControl", "Win32", cpAlign | cpColor | cpFont | cpHint | cpDrag | cpBiDi | cpMouse,
     "AutoHint=Bool@False SimplePanel=Bool@False SimpleText=Str SizeGrip=Bool@True UseSystemFont=Bool@True OnHint=Event"},
    {"TToolBar", nullptr, "Win32", 0, nullptr},
    {"TToolButton", nullptr, nullptr, 0, nullptr},
    {"TCoolBar", "TWinControl", "Win32", kWin,
     "AutoSize=Bool@False BandBorderStyle=E:TBorderStyle:bsNone,bsSingle@bsSingle FixedSize=Bool@False "
     "ShowText=Bool@True Vertical=Bool@False OnChange=Event"},
    {"TPageScroller", "TWinControl", "Win32", kWin,
     "AutoScroll=Bool@False ButtonSize=Int@12 Control=Ref:TWinControl Margin=Int@0 "
     "Orientation=E:TPageScrollerOrientation:soHorizontal,soVertical@soHorizontal Position=Int@0"},
    {"TComboBoxEx", "TCustomComboBox", "Win32", kWin, "Images=Ref:TCustomImageList ItemIndex=Int@-1 Text=Str OnChange=Event"},
    {"TTabSheet", nullptr, nullptr, 0, nullptr},
    // System
    {"TTimer", nullptr, "System", 0, nullptr},
    {"TPaintBox", nullptr, "System", 0, nullptr},
    {"TMediaPlayer", "TCustomControl", "System", cpAlign | cpHint | cpTab | cpDrag,
     "AutoEnable=Bool@True AutoOpen=Bool@False AutoRewind=Bool@True DeviceType=E:TMPDeviceTypes:dtAutoSelect,dtAVIVideo,dtCDAudio,dtDAT,dtDigitalVideo,dtMMMovie,dtOther,dtOverlay,dtScanner,dtSequencer,dtVCR,dtVideodisc,dtWaveAudio@dtAutoSelect "
     "FileName=Str Shareable=Bool@False OnNotify=Event"},
    {"TOleContainer", "TCustomControl", "System", kWin,
     "AllowInPlace=Bool@True AutoActivate=E:TAutoActivate:aaManual,aaGetFocus,aaDoubleClick@aaDoubleClick "
     "AutoVerbMenu=Bool@True Iconic=Bool@False OnActivate=Event OnDeactivate=Event"},
    {"TDdeClientConv", "TComponent", "System", 0,
     "ConnectMode=E:TDataMode:ddeAutomatic,ddeManual@ddeAutomatic DdeService=Str DdeTopic=Str FormatChars=Bool@False "
     "ServiceApplication=Str OnClose=Event OnOpen=Event"},
    {"TDdeClientItem", "TComponent", "System", 0, "DdeConv=Ref:TDdeClientConv DdeItem=Str OnChange=Event"},
    {"TDdeServerConv", "TComponent", "System", 0, "OnClose=Event OnOpen=Event OnExecuteMacro=Event"},
    {"TDdeServerItem", "TComponent", "System", 0, "ServerConv=Ref:TDdeServerConv Text=Str OnChange=Event OnPokeData=Event"},
    // Dialogs
    {"TOpenDialog", nullptr, "Dialogs", 0, nullptr},
    {"TSaveDialog", nullptr, "Dialogs", 0, nullptr},
    {"TOpenPictureDialog", "TOpenDialog", "Dialogs", 0, nullptr},
    {"TSavePictureDialog", "TOpenPictureDialog", "Dialogs", 0, nullptr},
    {"TFontDialog", nullptr, "Dialogs", 0, nullptr},
    {"TColorDialog", nullptr, "Dialogs", 0, nullptr},
    {"TPrintDialog", "TCommonDialog", "Dialogs", 0,
     "Collate=Bool@False Copies=Int@0 FromPage=Int@0 MaxPage=Int@0 MinPage=Int@0 PrintToFile=Bool@False ToPage=Int@0"},
    {"TPrinterSetupDialog", "TCommonDialog", "Dialogs", 0, nullptr},
    {"TFindDialog", "TCommonDialog", "Dialogs", 0,
     "FindText=Str Left=Int@-1 Top=Int@-1 Options=S:TFindOptions:frDown,frFindNext,frHideMatchCase,frHideWholeWord,frHideUpDown,frMatchCase,frDisableMatchCase,frDisableUpDown,frDisableWholeWord,frReplace,frReplaceAll,frWholeWord,frShowHelp@frDown "
     "OnFind=Event"},
    {"TReplaceDialog", "TFindDialog", "Dialogs", 0, "ReplaceText=Str OnReplace=Event"},
    // What forms are made of.
    {"TForm", nullptr, nullptr, 0, nullptr},
    {"TDataModule", "TComponent", nullptr, 0,
     "OldCreateOrder=Bool! Left=Int@0 Top=Int@0 Height=Int! Width=Int! OnCreate=Event OnDestroy=Event"},
    {"TMenuItem", nullptr, nullptr, 0, nullptr},
    {"TAction", nullptr, nullptr, 0, nullptr},
};

const char* const kPackage = "dclstd60";

// A deque, because property tables are handed references to its elements and push_back on a deque
// leaves existing references valid; a vector would move its elements as it grows.
std::deque<TEnumTypeInfo>& DescribedEnums() {
    static std::deque<TEnumTypeInfo> enums;
    return enums;
}

std::vector<std::string> SplitText(std::string_view s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that text after the last separator is kept even when it is empty: "a,b"
    // gives two parts, "a," gives "a" and "", and an empty text gives one empty part. Callers that
    // don't want empty parts skip them. After the last part start is size + 1, which ends the
    // loop.
    while (start <= s.size()) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) at = s.size();
        parts.emplace_back(s.substr(start, at - start));
        start = at + 1;
    }
    return parts;
}

// Adds a new entry on each call without looking for an earlier one of the same name, so the
// TBorderStyle of TMaskEdit and that of TScrollBox are separate entries, each with the ids its own
// row lists.
const TEnumTypeInfo& DescribedEnum(const std::string& typeName, const std::string& ids) {
    DescribedEnums().push_back(TEnumTypeInfo{typeName, SplitText(ids, ',')});
    return DescribedEnums().back();
}

// Adds one "Name=Type[@Default]" item to the table.
void DescribeProperty(TPropertyTable& table, const std::string& item) {
    TPublisher<TComponent> p(table);
    size_t eq = item.find('=');
    std::string name = item.substr(0, eq);
    std::string type = item.substr(eq + 1);
    std::string def;
    bool hasDefault = false;
    // The default is cut off first so that the comparisons below see the bare type.
    // "ItemIndex=Int@-1" becomes name "ItemIndex", type "Int" and default "-1".
    if (size_t at = type.find('@'); at != std::string::npos) {
        def = type.substr(at + 1);
        type.erase(at);
        hasDefault = true;
    }
    const char* n = name.c_str();
    if (type == "Int" || type == "Int!") {
        // A default that is not a number makes StrToInt64 raise EConvertError, which would leave
        // the catalogue build. Without "@" the value is 0.
        p.BagInt(n, hasDefault ? StrToInt64(def) : 0);
        // NoDefault takes no property name, so it has to come directly after the call that added
        // the property it is meant for.
        if (type == "Int!") p.NoDefault();
    } else if (type == "Bool" || type == "Bool!") {
        // Anything but "True" in any letter case gives False, and so does a missing default.
        p.BagBool(n, SameText(def, "True"));
        if (type == "Bool!") p.NoDefault();
    } else if (type == "Str") {
        p.BagStr(n);
    } else if (type == "Float") {
        p.BagFloat(n);
    } else if (type == "Event") {
        p.BagEvent(n, EventSignature<TNotifyEvent>());
    } else if (type == "Strings") {
        p.BagOwned(n, &TStrings::StaticClass(), [] { return new TStringList; });
    } else if (type == "Font") {
        p.BagOwned(n, &TFont::StaticClass(), [] { return new TFont; });
    } else if (type == "Picture") {
        p.BagOwned(n, &TPicture::StaticClass(), [] { return new TPicture; });
    } else if (type.rfind("Ref:", 0) == 0) {
        // The target is resolved now, not when the property is used, which is why platform
        // ancestors such as TCustomImageList are registered before the rows are read. An unknown
        // name is widened to TComponent.
        TClass target = FindClassName(type.substr(4));
        p.BagRef(n, target ? target : &TComponent::StaticClass());
    } else if (type.rfind("E:", 0) == 0 || type.rfind("S:", 0) == 0) {
        // The search starts at 2 to pass the colon of the "E:" or "S:" prefix. In
        // "E:TBorderStyle:bsNone,bsSingle" it finds the colon after the type name, and the ids
        // follow it.
        size_t colon = type.find(':', 2);
        std::string typeName = type.substr(2, colon - 2);
        const TEnumTypeInfo& e = DescribedEnum(typeName, type.substr(colon + 1));
        if (type[0] == 'E') {
            // A negative answer from ValueOf, the mark of an unknown id, is raised to 0 so that
            // the default stays a valid ordinal.
            p.BagEnum(n, e, hasDefault ? std::max(e.ValueOf(def), 0) : 0);
        } else {
            uint64_t bits = 0;
            // Each member sets the bit of its own value, so a member with value 2 contributes 4.
            // Ids with a negative value are skipped, since shifting by them would be undefined.
            for (const std::string& id : SplitText(def, '+'))
                if (int v = e.ValueOf(id); v >= 0) bits |= uint64_t(1) << v;
            p.BagSet(n, e, typeName.c_str(), bits);
        }
    }
}

struct TCatalogue {
    std::vector<TPaletteEntry> palette;
    std::map<std::string, TClass> generic;  // upper-case name -> class
    // The parent is part of the key: one form name declared with two different parents yields two
    // classes, while asking again for the same pair returns the same class.
    std::map<std::pair<std::string, const TClassInfo*>, TClass> derived;
    std::vector<const TClassInfo*> described;
    // Each kind of run-time class, to tell them apart quickly.
    std::set<TClass> genericSet, derivedSet, describedSet;
};

TCatalogue& Catalogue();

// Platform classes that publish nothing of their own but are the
// ancestors palette classes name; known by name so described classes can
// derive from them and ancestry reads as in the IDE.
void RegisterPlatformAncestors() {
    // Names already registered are left alone, so this can run whatever other code has registered
    // before it.
    for (TClass cls : {&TWinControl::StaticClass(), &TCustomControl::StaticClass(), &TGraphicControl::StaticClass(),
                       &TButtonControl::StaticClass(), &TCustomCheckBox::StaticClass(), &TCustomLabel::StaticClass(),
                       &TCustomEdit::StaticClass(), &TCustomMemo::StaticClass(), &TCustomGroupBox::StaticClass(),
                       &TCustomListControl::StaticClass(), &TCustomComboBox::StaticClass(),
                       &TCustomListBox::StaticClass(), &TCustomPanel::StaticClass(),
                       &TCustomImageList::StaticClass(), &TBasicAction::StaticClass(),
                       &TCustomAction::StaticClass(), &TCustomActionList::StaticClass()})
        if (!FindClassName(cls->Name)) RegisterClassName(cls);
}

// Works on the catalogue passed in and must not call Catalogue(), whose static initialisation is
// still running at this point.
void BuildCatalogue(TCatalogue& cat) {
    RegisterPlatformAncestors();
    for (const TDescription& d : kCatalogue) {
        TClass cls = FindClassName(d.Name);
        // A class that is already registered wins over its description, whose parent, groups and
        // properties are then ignored. A row without a parent whose class is not registered
        // creates nothing and gets no palette entry either.
        if (!cls && d.Parent) {
            TClass parent = FindClassName(d.Parent);
            TClassInfo* made = CreateRuntimeClass(d.Name, parent ? parent : &TComponent::StaticClass());
            TPropertyTable& table = PropertyTable(*made);
            // The shared control groups go into the table first and the class's own items after
            // them.
            if (d.Groups && made->InheritsFrom(&TControl::StaticClass())) PublishControl(table, d.Groups);
            if (d.Properties)
                for (const std::string& item : SplitText(d.Properties, ' '))
                    if (!item.empty()) DescribeProperty(table, item);
            // Registration comes before the next row is read, so that the row can name this class
            // as its parent or as a Ref target.
            RegisterClassName(made);
            cat.described.push_back(made);
            cat.describedSet.insert(made);
            cls = made;
        }
        if (cls && d.Page) cat.palette.push_back(TPaletteEntry{d.Name, d.Page, kPackage});
    }
}

TCatalogue& Catalogue() {
    static TCatalogue cat;
    // The initialiser of a local static runs once, even with several threads calling, so the rows
    // are built a single time. cat is declared first because the build fills it.
    static const bool built = (BuildCatalogue(cat), true);
    (void)built;
    return cat;
}

bool IsDescribed(TClass cls) { return Catalogue().describedSet.count(cls) > 0; }

// Does nothing when called; it gives the methods added by AddNamedMethod a non-null code pointer,
// so an event bound to one counts as assigned.
void PlaceholderHandler(void*, TObject*) {}

}  // namespace

// Entries come in the order of the kCatalogue rows, with those that have no page left out.
const std::vector<TPaletteEntry>& PaletteClasses() { return Catalogue().palette; }

TClass FindCatalogueClass(std::string_view name) {
    // Called for its side effect: the described classes are registered during the build, and
    // without it an early lookup would miss them.
    Catalogue();
    return FindClassName(name);
}

bool IsGenericClass(TClass cls) { return Catalogue().genericSet.count(cls) > 0; }

TClass GenericClass(const std::string& name) {
    TCatalogue& cat = Catalogue();
    // operator[] inserts a null entry for a new name, and the reference lets the code below fill
    // it in place. Letter case is folded, so "TFoo" and "TFOO" share one class, which keeps the
    // spelling of whoever asked first.
    TClass& slot = cat.generic[UpperCase(name)];
    if (!slot) {
        slot = CreateRuntimeClass(name, &TComponent::StaticClass());
        cat.genericSet.insert(slot);
    }
    return slot;
}

// Returns the class for a form declared with the given parent, creating it on first use. For a
// chain of forms the ancestors have to be derived first: after TBase has been derived from TForm,
// deriving TChild from "TBase" finds that class. If TBase is not known yet, TChild is placed
// directly under TForm.
TClass DeriveFormClass(const std::string& name, const std::string& parentName) {
    TCatalogue& cat = Catalogue();
    TClass parent = nullptr;
    // Derived classes are searched before registered ones. The loop does not stop at the first
    // match, so when several share the name, the last in key order is taken.
    for (const auto& [key, cls] : cat.derived)
        if (SameText(key.first, parentName)) parent = cls;
    if (!parent) parent = FindClassName(parentName);
    // An unknown parent, or one that is not a component, falls back to TForm, so the result can be
    // passed to CreateComponent.
    if (!parent || !parent->InheritsFrom(&TComponent::StaticClass())) parent = &TForm::StaticClass();
    TClass& slot = cat.derived[{UpperCase(name), parent}];
    if (!slot) {
        slot = CreateRuntimeClass(name, parent);
        cat.derivedSet.insert(slot);
    }
    return slot;
}

// Finds "className = class(Parent" in Pascal source and returns Parent in its original spelling
// without a unit prefix, or an empty string when there is no such declaration. For "TForm1 =
// class(Unit2.TBase, IFoo)" it returns "TBase".
std::string DeclaredParentClass(std::string_view source, std::string_view className) {
    // Matching is done on an upper-case copy. Folding ASCII letters keeps the length, so a
    // position in the copy is also valid in source.
    std::string upper = UpperCase(source);
    std::string want = UpperCase(className);
    for (size_t at = upper.find(want); at != std::string::npos; at = upper.find(want, at + 1)) {
        // Both neighbours of the match are checked, so a search for TForm1 passes over TForm10 and
        // MyTForm1. The casts are needed because isalnum is undefined for negative char values.
        bool startsWord = at == 0 || !(std::isalnum(static_cast<unsigned char>(upper[at - 1])) || upper[at - 1] == '_');
        size_t i = at + want.size();
        if (!startsWord || (i < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[i])) || upper[i] == '_')))
            continue;
        // Line breaks count as blanks, so a declaration may be spread over several lines.
        auto skipBlanks = [&] { while (i < upper.size() && std::isspace(static_cast<unsigned char>(upper[i]))) ++i; };
        skipBlanks();
        if (i >= upper.size() || upper[i] != '=') continue;
        ++i;
        skipBlanks();
        if (upper.compare(i, 5, "CLASS") != 0) continue;
        i += 5;
        skipBlanks();
        // A forward declaration such as "TForm1 = class;" has no parenthesis, so the search goes
        // on to the full declaration further down.
        if (i >= upper.size() || upper[i] != '(') continue;
        ++i;
        skipBlanks();
        size_t start = i;
        while (i < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[i])) || upper[i] == '_' || upper[i] == '.')) ++i;
        // The name ends at the first character that is not a letter, digit, underscore or dot, so
        // a comma and the interfaces after it are left out. It is cut from source, not from the
        // upper-case copy, to keep its letter case.
        std::string parent(source.substr(start, i - start));
        if (size_t dot = parent.rfind('.'); dot != std::string::npos) parent.erase(0, dot + 1);
        return parent;
    }
    return {};
}

void AddNamedMethod(TClass cls, const std::string& name) {
    // Adding a name the class already publishes changes nothing, so repeated calls are harmless
    // and a real method is not shadowed.
    if (FindPublishedMethod(cls, name)) return;
    TMethodEntry e;
    e.Name = name;
    e.Signature = EventSignature<TNotifyEvent>();
    e.Code = reinterpret_cast<TMethodCode>(&PlaceholderHandler);
    // All added methods share one code pointer, so the data pointer has to tell them apart: the
    // address of a string allocated for this entry. TEvent compares both pointers, so handlers for
    // two different names are unequal. The lambda holds the shared_ptr, which keeps the address
    // valid as long as the entry or a copy of it exists. The object passed in is ignored, so two
    // instances give the same handler.
    auto id = std::make_shared<std::string>(name);
    e.DataOf = [id](TObject*) -> void* { return id.get(); };
    PropertyTable(*cls).Methods.push_back(std::move(e));
}

// Tells whether CreateComponent has a way to build cls, and accepts null. Run-time classes are
// tested first because they are built through Makers and don't need a Create function of their
// own.
bool IsCreatableClass(TClass cls) {
    if (!cls || !cls->InheritsFrom(&TComponent::StaticClass())) return false;
    if (IsRunTimeClass(cls)) return true;
    return cls->Properties && cls->Properties->Create;
}

bool IsRunTimeClass(TClass cls) {
    return IsGenericClass(cls) || IsDescribed(cls) || Catalogue().derivedSet.count(cls) > 0;
}

// cls must not be null, since it is dereferenced without a test; IsCreatableClass screens that
// case out. The object returned reports cls as its ClassType when cls is a run-time class.
TComponent* CreateComponent(TClass cls, TComponent* owner) {
    Catalogue();
    // Generic classes are handled before the climb below. Their class information descends
    // straight from TComponent, so the climb would build a plain TComponent; here the object
    // becomes a window control, although its class information does not say so.
    if (IsGenericClass(cls)) return MakeDescribed<TWinControl>(cls, owner);
    if (!IsRunTimeClass(cls)) {
        if (cls->Properties && cls->Properties->Create) return static_cast<TComponent*>(cls->Properties->Create(owner));
        throw EComponentError(std::string("Cannot create a component of the abstract class ") + cls->Name);
    }
    // For TRichEdit the climb passes TCustomRichEdit and stops at TCustomMemo, so a TMemo is
    // built. The maker receives cls, not the ancestor c, so that the object still identifies
    // itself as TRichEdit.
    for (TClass c = cls; c; c = c->Parent) {
        auto it = Makers().find(c->Name);
        if (it != Makers().end()) return it->second(cls, owner);
    }
    throw EComponentError(std::string("Cannot create a component of class ") + cls->Name);
}

}  // namespace qv
