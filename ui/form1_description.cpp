/*
 * Holds the main window as constant tables, which Form1Window::Build walks row by row to create
 * the controls. Rows refer to each other by name: Build looks up each Field after creating all
 * controls, so it must match some row's Name. A "Clear" button's Field only feeds its accessible
 * name; what a click runs comes from OnClick. Tab follows the Tab column, not the row order, and
 * skips controls that refuse focus: from Button1 (4) it passes over StatusBar1 (5) to Edit5 (6).
 * Texts are read as C strings, so captions must be null-terminated.
 */
#include "ui/form1_description.h"

#include "quantity/quantities.h"

namespace demarre {

namespace {

using C = ControlClass;
using H = Handler;
using Q = engine::Quantity;

// A field's label, from the table of the quantities.
constexpr const char* Caption(Q quantity) { return engine::Info(quantity).classicCaption.data(); }

// clang-format off
constexpr ControlDescription kControls[] = {
    // Class       Name          Left  Top  Width Height Text                   Tab OnClick           Bold   Field
    {C::Label,     "Label1",     16,   8,   67,   13,    Caption(Q::diameter),  -1, H::None,          false, "Edit1"},
    {C::Label,     "Label2",     128,  56,  74,   13,    Caption(Q::thickness), -1, H::None,          false, "Edit2"},
    {C::Label,     "Label3",     16,   56,  58,   13,    Caption(Q::weight),    -1, H::None,          false, "Edit3"},
    {C::Label,     "Label4",     16,   104, 31,   13,    Caption(Q::angle),     -1, H::None,          false, "Edit4"},
    {C::Label,     "Label5",     128,  104, 54,   13,    Caption(Q::strike),    -1, H::None,          false, "Edit6"},
    {C::Label,     "Label6",     128,  8,   37,   13,    Caption(Q::kfactor),   -1, H::None,          false, "Edit5"},
    {C::Edit,      "Edit1",      16,   24,  49,   21,    "57",                  0,  H::None,          false, nullptr},
    {C::Edit,      "Edit2",      128,  72,  41,   21,    "114",                 1,  H::None,          false, nullptr},
    {C::Edit,      "Edit3",      16,   72,  49,   21,    "3.14",                2,  H::None,          false, nullptr},
    {C::Edit,      "Edit4",      16,   120, 49,   21,    "0",                   3,  H::None,          false, nullptr},
    {C::Button,    "Button1",    80,   160, 75,   25,    "Go",                  4,  H::Button1Click,  true,  nullptr},
    {C::StatusBar, "StatusBar1", 0,    195, 298,  17,    "",                    5,  H::None,          false, nullptr},
    {C::Edit,      "Edit5",      128,  24,  41,   21,    "2400",                6,  H::None,          false, nullptr},
    {C::Edit,      "Edit6",      128,  120, 41,   21,    "",                    7,  H::None,          false, nullptr},
    {C::Button,    "Button2",    192,  24,  49,   17,    "Clear",               8,  H::Button2Click,  false, "Edit5"},
    {C::Button,    "Button3",    192,  72,  49,   17,    "Clear",               9,  H::Button3Click,  false, "Edit2"},
    {C::Button,    "Button4",    192,  120, 49,   17,    "Clear",               10, H::Button4Click,  false, "Edit6"},
};

// clang-format on

constexpr WindowDescription kForm1 = {
    "Form1", "Tarvik DeMarre", 659, 255, 298, 212, H::FormActivate, kControls,
};

}  // namespace

// The reference stays valid for the whole run, because kForm1 and the kControls array its span
// points to have static storage. Form1Window relies on this, calling here when built and again on
// first activation to read OnActivate.
const WindowDescription& Form1Description() { return kForm1; }

}  // namespace demarre
