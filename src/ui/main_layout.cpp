/*
 * Holds the constant tables that describe the main window's inputs, commands, slider captions and
 * slider groups, with no logic of its own. Other code finds entries by position as well as by
 * name, so the order of rows is part of their meaning. In kInputRows the first three rows must
 * stay parameter file, climate and chronology, because the Browse handlers in mainunit.cpp ask for
 * rows 0, 1 and 2. Rows without a button name are typed values and leave the filter empty too.
 */
#include "ui/main_layout.h"

namespace lignara::ui {

// clang-format off
const std::array<InputRow, 7> kInputRows{{
    {"Label1", "File of Paramteres (e.g. rara50.par)", "Edit1", "Button1", "text file (*.par)",
     "parameter_file"},
    // Every format the readers take, in both cases of the extension: the file dialog of a
    // case-sensitive file system would hide demo.CLI behind *.cli.
    {"Label2", "File of Climatic Data (e.g. ***.Cli)", "Edit2", "Button2",
     "Climate: per-year, GHCN-Daily or CSV (*.cli *.Cli *.CLI *.dly *.DLY *.csv *.CSV)",
     "climate_file"},
    {"Label5", "File of Initial Tree Data (e.g. ***.CRN)", "Edit5", "Button5",
     "Chronology: Tucson, two-column or CSV (*.crn *.CRN *.rwl *.RWL *.csv *.CSV *.txt *.TXT)",
     "chronology"},
    {"Label7", "Latitude (**.**)", "Edit7", "", "", "latitude"},
    {"Label8", "Year of Ending of Calculation", "Edit8", "", "", "last_year"},
    {"LabelFirstYear", "First year (a climate file of many years; empty: its first year)",
     "EditFirstYear", "", "", "first_year"},
    {"LabelResults", "Results in (a folder; empty: beside the parameter file)", "EditResults",
     "", "", "result_folder"},
}};

// These are the buttons mainunit.cpp connects to Button7Click through Button10Click. The
// SaveParameters button connected beside them has no row here.
const std::array<CommandButton, 4> kCommands{{
    {"Button7", "CALCULATION"},
    {"Button8", "SAVE RESULT"},
    {"Button9", "CLEAR ALL"},
    {"Button10", "CLOSE"},
}};

// Indexed by slider number: TMainform::set_typed_value takes kStartCaptions[i] for the slider
// kSliders[i] when it refuses a value, so entry 1 makes the message begin "Temperature T2 must lie
// within". A row out of order would name the wrong parameter there. The order is not that of the
// label numbers: Label6 and Label3 follow Label28, and Label4, which belongs to no slider, stays
// last.
const std::array<StartCaption, 23> kStartCaptions{{
    {"Label9", "Min temperature T1"},
    {"Label10", "Temperature T2"},
    {"Label11", "Temperature T3"},
    {"Label12", "Maximum temperature T4"},
    {"Label13", "Critical growth rate Vcr"},
    {"Label14", "Temperature sum Tbeg"},
    {"Label15", "Minimum soil moisture for tree growth, relative to saturated soil W1"},
    {"Label16", "Soil moisture W2"},
    {"Label17", "Soil moisture W3"},
    {"Label18", "Soil moisture W4"},
    {"Label19", "the rate of drenage water from soil"},
    {"Label20", "Initial soil moisture W0"},
    // C1, C2 and C3 of these three captions are written with the Cyrillic letter Es.
    {"Label21", "Fraction of precip. penetrating soil (not caught by crown) \u04211"},
    {"Label22", "First coefficient for calculation of transpiration \u04212"},
    {"Label23", "Second coefficient for calculation of transpiration \u04213"},
    {"Label24", "Sum of temperature for start soil melting Tm"},
    {"Label25", "First coefficient of soil melting Sm1"},
    {"Label26", "Second coefficient of soil melting Sm2"},
    {"Label27", "Maximum daily precipitation for saturated soil Pmax"},
    {"Label28", "Rooth depth"},
    {"Label6", "The period of sum temp. to start growth"},
    {"Label3", "Coefficient for solar modification"},
    {"Label4", "Last changed paramereter is"},
}};

// Sliders are listed in the order wanted on the page, which is not always numeric: TrackBar12
// stands before TrackBar11. The second column fills all eight places and has no empty name to end
// it, so a reader must stop at the array's size as well. With the four soil melting sliders the
// columns name 22 sliders, each once, matching the 22 captions before Label4.
const std::array<SliderColumn, 3> kSliderColumns{{
    {"Temperature", {"TrackBar1", "TrackBar2", "TrackBar3", "TrackBar4", "TrackBar5",
                     "TrackBar6", "TrackBar21", ""}},
    {"Soil water", {"TrackBar7", "TrackBar8", "TrackBar9", "TrackBar10", "TrackBar12",
                    "TrackBar11", "TrackBar19", "TrackBar20"}},
    {"Interception and transpiration", {"TrackBar13", "TrackBar14", "TrackBar15", "", "", "",
                                        "", ""}},
}};

// All four places are filled, with no empty name at the end. TMainform::Button7Click uncovers this
// group by hiding Panel1 when CheckBox1 is ticked.
const std::array<std::string_view, 4> kSoilMeltingSliders{
    "TrackBar16", "TrackBar17", "TrackBar18", "TrackBar25"};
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
