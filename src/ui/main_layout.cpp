#include "ui/main_layout.h"

namespace lignara::ui {

namespace {
constexpr ControlKind L = ControlKind::label;
constexpr ControlKind E = ControlKind::edit;
constexpr ControlKind B = ControlKind::button;
constexpr ControlKind C = ControlKind::check_box;
constexpr ControlKind M = ControlKind::memo;
constexpr ControlKind T = ControlKind::track_bar;
constexpr ControlKind P = ControlKind::panel;
}  // namespace

// clang-format off
const std::array<ControlSpec, 20> kOpenDataPage{{
    {L, "Label1", 25, 20, 225, 20, "File of Paramteres (e.g. rara50.par)", -1},
    {E, "Edit1", 25, 50, 226, 28, "", 0},
    {B, "Button1", 285, 50, 94, 31, "Browse", 1},
    {L, "Label2", 25, 100, 214, 20, "File of Climatic Data (e.g. ***.Cli)", -1},
    {E, "Edit2", 25, 130, 226, 28, "", 2},
    {B, "Button2", 285, 130, 94, 31, "Browse", 3},
    {L, "Label5", 25, 180, 242, 20, "File of Initial Tree Data (e.g. ***.CRN)", -1},
    {E, "Edit5", 25, 210, 226, 28, "", 4},
    {B, "Button5", 285, 208, 94, 31, "Browse", 5},
    {L, "Label7", 25, 260, 95, 20, "Latitude (**.**)", -1},
    {E, "Edit7", 25, 300, 155, 28, "", 6},
    {L, "Label8", 25, 350, 193, 20, "Year of Ending of Calculation", -1},
    {E, "Edit8", 25, 390, 155, 28, "", 7},
    {C, "CheckBox1", 25, 480, 104, 24, "Soil Melting", 8},
    {B, "Button7", 616, 60, 194, 96, "CALCULATION", 9},
    {B, "Button8", 880, 62, 194, 96, "SAVE RESULT", 10},
    {B, "Button9", 616, 190, 194, 96, "CLEAR ALL", 11},
    {B, "Button10", 880, 190, 194, 96, "CLOSE", 12},
    {C, "CheckBox2", 25, 530, 256, 24, "Mean of total integral growth rates", 13},
    {M, "Memo1", 411, 376, 689, 312, "", 14},
}};

const std::array<ControlSpec, 47> kParametrizationPage{{
    {T, "TrackBar25", 0, 0, 0, 0, "", 22},
    {T, "TrackBar1", 0, 0, 0, 0, "", 0},
    {T, "TrackBar2", 0, 0, 0, 0, "", 1},
    {T, "TrackBar3", 0, 0, 0, 0, "", 2},
    {T, "TrackBar4", 0, 0, 0, 0, "", 3},
    {T, "TrackBar5", 0, 0, 0, 0, "", 4},
    {T, "TrackBar6", 0, 0, 0, 0, "", 5},
    {T, "TrackBar7", 0, 0, 0, 0, "", 6},
    {T, "TrackBar8", 0, 0, 0, 0, "", 7},
    {T, "TrackBar9", 0, 0, 0, 0, "", 8},
    {T, "TrackBar10", 0, 0, 0, 0, "", 9},
    {T, "TrackBar11", 0, 0, 0, 0, "", 10},
    {T, "TrackBar12", 0, 0, 0, 0, "", 11},
    {T, "TrackBar13", 0, 0, 0, 0, "", 12},
    {T, "TrackBar14", 0, 0, 0, 0, "", 13},
    {T, "TrackBar15", 0, 0, 0, 0, "", 14},
    {T, "TrackBar16", 0, 0, 0, 0, "", 15},
    {T, "TrackBar17", 0, 0, 0, 0, "", 16},
    {T, "TrackBar18", 0, 0, 0, 0, "", 17},
    {T, "TrackBar19", 0, 0, 0, 0, "", 18},
    {L, "Label9", 34, 90, 131, 20, "Min temperature T1", -1},
    {L, "Label10", 35, 170, 105, 20, "Temperature T2", -1},
    {L, "Label11", 35, 250, 105, 20, "Temperature T3", -1},
    {L, "Label12", 35, 326, 172, 20, "Maximum temperature T4", -1},
    {L, "Label13", 35, 410, 152, 20, "Critical growth rate Vcr", -1},
    {L, "Label14", 35, 490, 154, 20, "Temperature sum Tbeg", -1},
    {L, "Label15", 310, 90, 449, 20,
     "Minimum soil moisture for tree growth, relative to saturated soil W1", -1},
    {L, "Label16", 315, 170, 113, 20, "Soil moisture W2", -1},
    {L, "Label17", 315, 250, 113, 20, "Soil moisture W3", -1},
    {L, "Label18", 315, 326, 113, 20, "Soil moisture W4", -1},
    {L, "Label19", 860, 170, 232, 20, "the rate of drenage water from soil", -1},
    {L, "Label20", 860, 250, 152, 20, "Initial soil moisture W0", -1},
    // C1, C2 and C3 of these three captions are written with the Cyrillic letter Es.
    {L, "Label21", 614, 410, 398, 20,
     "Fraction of precip. penetrating soil (not caught by crown) \u04211", -1},
    {L, "Label22", 614, 490, 327, 20, "First coefficient for calculation of transpiration \u04212",
     -1},
    {L, "Label23", 614, 568, 349, 20,
     "Second coefficient for calculation of transpiration \u04213", -1},
    {L, "Label24", 35, 750, 296, 20, "Sum of temperature for start soil melting Tm", -1},
    {L, "Label25", 35, 830, 234, 20, "First coefficient of soil melting Sm1", -1},
    {L, "Label26", 35, 910, 256, 20, "Second coefficient of soil melting Sm2", -1},
    {L, "Label27", 860, 90, 347, 20, "Maximum daily precipitation for saturated soil Pmax", -1},
    {T, "TrackBar20", 0, 0, 0, 0, "", 19},
    {L, "Label28", 860, 326, 83, 20, "Rooth depth", -1},
    {P, "Panel1", 20, 750, 560, 350, "Soil Melting", 20},
    {L, "Label3", 35, 1000, 220, 20, "Coefficient for solar modification", -1},
    {L, "Label4", 240, 25, 256, 26, "Last changed paramereter is", -1},
    {L, "Label6", 315, 408, 265, 20, "The period of sum temp. to start growth", -1},
    {T, "TrackBar21", 0, 0, 0, 0, "", 23},
    {P, "Panel2", 0, 0, 1344, 866, "Model Parametrization", 21},
}};
// clang-format on

const std::string_view kNotice =
    "Terms of use\n"
    "Lignara is free for research and teaching.\n"
    "It comes without any warranty: check the\n"
    "results before you rely on them.\n"
    "You may copy and pass on the program\n"
    "unchanged, together with this notice.\n"
    "\n"
    "If you publish results obtained with\n"
    "Lignara, please cite the publication that\n"
    "describes the program and name its\n"
    "version, Lignara V 1.36.";

}  // namespace lignara::ui
