/*
 * Builds the frame's menu bar and the flat accelerator table, drawing command numbers, item texts
 * and keys from the command register. frameMenu nests its popups through small helpers, then
 * records what the commands need; accelerators walks the same register for the keys. The structure
 * of the menus, the popup labels and the starting grey and checked flags are set here and not in
 * the register. Each call returns a fresh value, so a caller may change its copy.
 */
#include "resources/ui/menus.h"

using elvano::platform::MenuItem;
using elvano::platform::MenuTemplate;

namespace elvano::resources::ui {

namespace {

using C = Command;

// The menu item of a command with its register text (`item`: which of the
// command's items).
MenuItem item(Command c, std::size_t item, bool grey = false, bool checked = false)
{
    // Inside this function `item` is the index parameter, not the function: it picks one of the
    // command's texts, while the number sent stays the same for each of them.
    return MenuItem::cmd(number(c), menuText(c, item), grey, checked);
}
// Index 0 is the command's first text; an entry that needs another one calls item() itself, as
// LinearFit does below.
MenuItem cmd(Command c, bool grey = false, bool checked = false) { return item(c, 0, grey, checked); }
MenuItem sep() { return MenuItem::separator(); }
// A popup opens a submenu and sends no command, so its two labels are given here instead of being
// looked up by a Command.
MenuItem popup(const char* en, const char* de, std::vector<MenuItem> items)
{
    return MenuItem::popup(platform::Tr(en, de), std::move(items));
}

}  // namespace

MenuTemplate frameMenu(int languageOffset)
{
    // The flag decides the menu id, which language entry is checked and the order of the popups:
    // German has calibration before window, English after it. The texts do not depend on it, since
    // an item carries both languages.
    const bool german = languageOffset == platform::German;
    MenuTemplate m;
    m.id = german ? 200 : 100;

    // One menu item a line, in menu order.
    // clang-format off
    MenuItem file = popup("&File", "&Datei",
                          {cmd(C::New),
                           cmd(C::Open),
                           sep(),
                           cmd(C::Save, true),
                           cmd(C::SaveAs, true),
                           sep(),
                           popup("Import", "&Importieren",
                                 {cmd(C::ImportOld), cmd(C::ImportAscii), cmd(C::ImportInstrument),
                                  cmd(C::ImportInstrumentFolder), cmd(C::ImportMergeRuns),
                                  cmd(C::CalibrationFromStandards)}),
                           cmd(C::ExportAscii, true),
                           cmd(C::ExportResults, true),
                           cmd(C::Find),
                           sep(),
                           cmd(C::GenerateReport),
                           sep(),
                           cmd(C::Print, true),
                           cmd(C::PrinterSetup, true),
                           sep(),
                           cmd(C::Exit)});
    // The commands of this popup start grey. childMenu copies the items it keeps together with
    // their flags, so a flag changed here changes in the context menu too.
    MenuItem edit = popup("&Edit", "&Bearbeiten",
                          {cmd(C::Undo, true),
                           sep(),
                           cmd(C::Cut, true),
                           cmd(C::Copy, true),
                           cmd(C::Paste, true),
                           sep(),
                           cmd(C::Clear, true),
                           cmd(C::Delete, true)});
    // The third argument is the starting check mark. Each pen group has exactly one, size 2 and
    // the solid style, and a new default has to take the mark from the old one. The two language
    // entries test the same flag in opposite senses, so exactly one is checked: with the German
    // offset, EnglishMenus gets false and GermanMenus true.
    MenuItem options = popup(
        "&Options", "&Optionen",
        {cmd(C::DiagramColour, true),
         cmd(C::BackgroundColour, true),
         cmd(C::Font, true),
         sep(),
         cmd(C::Caption, true),
         popup("&Pen", "S&tift",
               {popup("&Size", "&Größe",
                      {cmd(C::PenSize1, true), cmd(C::PenSize2, true, true), cmd(C::PenSize3, true),
                       cmd(C::PenSize4, true), cmd(C::PenSize5, true)}),
                popup("&Style", "&Stil",
                      {cmd(C::PenStyleSolid, true, true),
                       cmd(C::PenStyleDash, true),
                       cmd(C::PenStyleDot, true),
                       cmd(C::PenStyleDashDot, true),
                       cmd(C::PenStyleDashDotDot, true)})}),
         sep(),
         cmd(C::HorizontalToolbar, false, true),
         cmd(C::LeftToolbar),
         cmd(C::RightToolbar),
         sep(),
         cmd(C::EnglishMenus, false, !german),
         cmd(C::GermanMenus, false, german)});
    MenuItem window = popup("&Window", "&Fenster",
                            {cmd(C::Tile, true),
                             cmd(C::Cascade, true),
                             cmd(C::ArrangeIcons, true),
                             cmd(C::CloseAll, true),
                             sep(),
                             cmd(C::SaveDesktop),
                             cmd(C::RestoreDesktop)});
    // LinearFit goes through item() with index 1, so this entry shows the command's second text.
    // Its number is still that of LinearFit, and choosing it sends the same command as an entry
    // with the first text would.
    MenuItem calibration = popup("C&alibration", "K&alibrierung",
                                 {cmd(C::NewCalibrationFile),
                                  cmd(C::Transformation, true),
                                  cmd(C::ShowCalibrationFunction),
                                  sep(),
                                  popup("&Fit Calibartion Function", "Kalibrierfunktion &fitten",
                                        {item(C::LinearFit, 1, true),
                                         cmd(C::PolynomialFit, true),
                                         cmd(C::SplineFit, true),
                                         cmd(C::LeastSquaresFit, true)}),
                                  cmd(C::ColumnSpreading, true)});
    MenuItem math = popup("M&ath", "M&ath",
                          {cmd(C::TTest, true),
                           cmd(C::FTest, true),
                           cmd(C::ChiSquareTest, true),
                           cmd(C::KsTest, true),
                           cmd(C::DriftTest, true),
                           sep(),
                           cmd(C::Smoothing, true),
                           sep(),
                           cmd(C::GaussianFit, true)});
    MenuItem baseline = popup("&Baseline", "&Grundlinie",
                              {cmd(C::SetMarkers, true),
                               sep(),
                               cmd(C::StatisticsCalculation, true),
                               cmd(C::ShowNoiseStatistics, true)});
    MenuItem mmd = popup("&MMD", "&MMD",
                         {cmd(C::StartCalculation, true),
                          sep(),
                          cmd(C::LoadMmd),
                          cmd(C::GraphicsEditor),
                          sep(),
                          cmd(C::HmmExtrapolation),
                          cmd(C::Shearmode)});
    // LoadDatabase is the one entry that starts enabled; the others start grey.
    MenuItem data = popup("Da&ta", "Da&ten",
                          {cmd(C::LoadDatabase),
                           cmd(C::SaveDatabase, true),
                           cmd(C::CloseDatabase, true),
                           sep(),
                           cmd(C::Append, true),
                           cmd(C::Insert, true),
                           cmd(C::DeleteRecord, true),
                           cmd(C::Pack, true),
                           cmd(C::Structure, true),
                           sep(),
                           cmd(C::GoTo, true),
                           cmd(C::GotoPrior, true),
                           cmd(C::GotoNext, true),
                           cmd(C::GotoFirst, true),
                           cmd(C::GotoLast, true),
                           sep(),
                           cmd(C::FindRecord, true)});
    MenuItem help = popup("&?", "&?",
                          {cmd(C::HelpIndex, true),
                           cmd(C::TopicSearch, true),
                           cmd(C::Glossary, true),
                           cmd(C::UsingHelp),
                           sep(),
                           cmd(C::Handbook),
                           sep(),
                           cmd(C::About)});
    // The loop runs over the whole register and not over the menu built above, so a command
    // without a menu entry is listed as well. A command whose needs are 0 gets no row, which means
    // that absence from the list stands for no needs.
    for (const CommandInfo& c : commandRegister())
        if (c.needs != 0) m.needs.emplace_back(number(c.command), c.needs);
    // clang-format on
    if (german)
        m.popups = {file, edit, options, calibration, window, math, baseline, mmd, data, help};
    else
        m.popups = {file, edit, options, window, calibration, math, baseline, mmd, data, help};
    return m;
}

// Gives one row per key, not per command: a command with two key sequences yields two rows with
// the same number, and one without keys yields none. Rows follow the register and, within a
// command, the order of its keys. No language is asked for, because the keys are shared by both
// menus.
std::vector<platform::ui::Accelerator> accelerators()
{
    std::vector<platform::ui::Accelerator> table;
    for (const CommandInfo& c : commandRegister())
        for (const QKeySequence& key : c.keys) table.push_back({key, number(c.command)});
    return table;
}

}  // namespace elvano::resources::ui
