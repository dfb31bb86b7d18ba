/*
 * Fills the two parameter dialogs from the settings file beside a sample, checks the typed values
 * on OK and holds them for the signal window that starts the evaluation. Control runs from
 * setupWindow through onCommand to canClose, which reads the fields into a local struct and copies
 * it into values_ after its checks have passed. The concentration dialog also writes through a
 * reference into the caller's CalibrationChoice and keeps the model choice in a companion file of
 * the sample. The free functions translate between field text, radio states, list indices and
 * stored keys.
 */
#include "signals/ui/paramdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "files/core/settingsfile.h"
#include "platform/ui/services.h"
#include "resources/core/calibration_models.h"
#include "resources/ui/signals_dialogs.h"
#include "types/scitext.h"

namespace elvano::signals::ui {

namespace {

QString pick(int offset, const char* en, const char* de)
{
    return QString::fromUtf8(offset == platform::German ? de : en);
}

// The field text is the only link between a prefilled value and the one read back on OK, so
// decimals dropped here are missing in the evaluation too.
QString sixDecimals(Real v) { return QString::fromStdString(svx::formatFixed(v.value(), 2, 6)); }

std::string settingsPath(const QString& rawFile)
{
    return files::existingCompanion(rawFile.toStdString(), files::ext::Settings);
}

void showBadInput(platform::ui::Dialog* d)
{
    const int o = d->language();
    platform::ui::messageBox(d, pick(o, "No regular Input Values !", "Ungültige Eingabedaten !"),
                             pick(o, "Error", "Fehler"), platform::ui::mb::IconStop);
}

// Reads the fields into the values; the first field that is not a number is
// focused and false returned.
bool readFields(platform::ui::Dialog* d, std::initializer_list<std::pair<int, Real*>> fields)
{
    // The loop goes on after a bad field, so later targets are still written. Callers therefore
    // pass a local struct and drop it on false.
    bool ok = true;
    // 0 means no bad field yet, so a control with the id 0 could not be focused. With the second
    // and fourth fields bad, the id of the second is kept.
    int firstBad = 0;
    for (const auto& [id, target] : fields) {
        Real v;
        if (fieldValue(d->text(id), v)) {
            *target = v;
        } else {
            ok = false;
            if (firstBad == 0) firstBad = id;
        }
    }
    if (!ok) {
        showBadInput(d);
        d->focusControl(firstBad);
    }
    return ok;
}

}  // namespace

QString calibrationFolder(const QString& sampleFile)
{
    const QString folder = QSettings().value(QStringLiteral("calibrationFolder")).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return QFileInfo(sampleFile).absolutePath();
}

// The first button wins if both states are 1, and the third button is not passed because 3 is what
// remains: (0, 1) gives 2, (0, 0) gives 3.
Real noiseFactorOf(int first, int second)
{
    if (first == 1) return Real(1.5);
    if (second == 1) return Real(2);
    return Real(3);
}

bool fieldValue(const QString& text, Real& out)
{
    // The text is parsed as long double first, so a number too large for Real is refused by
    // tryFrom instead of overflowing in a conversion. Text that does not parse leaves out
    // untouched.
    long double v = 0;
    if (!svx::parseNumber(text.toStdString(), v)) return false;
    return Real::tryFrom(v, &out);
}

// ---- 130 ----------------------------------------------------------------------

ConcParameterDialog::ConcParameterDialog(QWidget* parent, int languageOffset, QString rawFile,
                                         CalibrationChoice& calibration)
    : platform::ui::Dialog(parent, resources::ui::concParameterDialog(), languageOffset),
      rawFile_(std::move(rawFile)),
      calibration_(calibration)
{
}

void ConcParameterDialog::setupWindow()
{
    try {
        // The whole record is read before the first setText, so a read that throws leaves all four
        // fields empty and not just some of them.
        const files::ConcentrationSettings s = files::readConcentrationSettings(settingsPath(rawFile_));
        setText(resources::ui::ConcLoopVolume, sixDecimals(s.loopVolume));
        setText(resources::ui::ConcConcentration, sixDecimals(s.concentration));
        setText(resources::ui::ConcFlowRate, sixDecimals(s.flowRate));
        setText(resources::ui::ConcDetectorLag, sixDecimals(s.detectorLag));
    } catch (const std::exception&) {
        // A missing or short settings file leaves the fields empty; the user
        // types the values.
    }
    setCheck(resources::ui::ConcSigma15, 1);
    setCheck(resources::ui::ConcSigma2, 0);
    setCheck(resources::ui::ConcSigma3, 0);
    // The choice belongs to the caller and outlives the dialog, so the flag left by the previous
    // run must be cleared here. Otherwise canClose would accept the old file without a new pick.
    calibration_.chosen = false;
    // The calibration model: the sample's own choice, else the one saved
    // with the calibration file (first item).
    const int o = language();
    // The item order is a contract with calibrationModelIndex and calibrationModelOfIndex: item 0
    // is the empty choice and the model at position i of the list sits at i + 1. An item added in
    // front would shift the choices.
    clearItems(resources::ui::ConcCalibrationModel);
    addItem(resources::ui::ConcCalibrationModel,
            pick(o, "As saved with the calibration", "Wie mit der Kalibrierung gespeichert"));
    for (const resources::CalibrationModelName& m : resources::calibrationModelNames())
        addItem(resources::ui::ConcCalibrationModel, resources::calibrationModelText(m.key, o));
    setCurrentIndex(resources::ui::ConcCalibrationModel, calibrationModelIndex(sampleCalibrationModel(rawFile_)));
}

void ConcParameterDialog::chooseCalibrationFile()
{
    // Cleared before the file dialog, so cancelling it also withdraws an earlier pick and OK asks
    // for a file again.
    calibration_.chosen = false;
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Open;
    req.owner = this;
    req.filters = {{QStringLiteral("Elvano Calibration File"), QStringLiteral("*.kal")}};
    req.defaultExtension = QStringLiteral("kal");
    req.directory = calibrationFolder(rawFile_);
    req.mustExist = true;
    const auto r = platform::ui::fileDialog(req);
    if (!r) return;
    calibration_.chosen = true;
    calibration_.path = r->path;
    calibration_.title = QFileInfo(r->path).fileName();
    setText(resources::ui::ConcCalibrationTitle, calibration_.title);
}

void ConcParameterDialog::onCommand(int id)
{
    if (id == resources::ui::ConcCalibrationButton) {
        chooseCalibrationFile();
        return;
    }
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QString());
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

// Checks the fields, then the calibration file, and writes the model choice last. Each failure
// shows its own message and returns false, which keeps the dialog open.
bool ConcParameterDialog::canClose()
{
    ConcentrationParameters v;
    if (!readFields(this, {{resources::ui::ConcLoopVolume, &v.loopVolume},
                           {resources::ui::ConcConcentration, &v.concentration},
                           {resources::ui::ConcFlowRate, &v.flowRate},
                           {resources::ui::ConcDetectorLag, &v.detectorLag}}))
        return false;
    const Real factor = noiseFactorOf(checkState(resources::ui::ConcSigma15), checkState(resources::ui::ConcSigma2));
    if (!calibration_.chosen) {
        const int o = language();
        platform::ui::messageBox(this,
                                 pick(o, "You must select a Calibration File!",
                                      "Es ist keine Kalibrierdatei gewählt worden !"),
                                 pick(o, "Error", "Fehler"), platform::ui::mb::IconStop);
        return false;
    }
    const std::string model = calibrationModelOfIndex(currentIndex(resources::ui::ConcCalibrationModel));
    try {
        // The file write comes before values_ and factor_ are set, so a failed write leaves the
        // results of the dialog unchanged. An empty model removes the stored choice.
        saveSampleCalibrationModel(rawFile_, model);
    } catch (const std::exception& e) {
        const int o = language();
        platform::ui::messageBox(this,
                                 pick(o, "The calibration model cannot be kept beside the sample:\n",
                                      "Das Kalibriermodell kann nicht neben dem Sample gespeichert werden:\n") +
                                     QString::fromUtf8(e.what()),
                                 pick(o, "Error", "Fehler"), platform::ui::mb::IconStop);
        return false;
    }
    values_ = v;
    factor_ = factor;
    return true;
}

std::string sampleCalibrationModel(const QString& rawFile)
{
    try {
        const auto v = files::readKeyValue(files::companionPath(rawFile.toStdString(), files::ext::SampleExtras),
                                           "calibration.model");
        if (v) return *v;
    } catch (const std::exception&) {
        // An unreadable companion leaves the choice to the calibration; the
        // evaluation reports the file.
    }
    return {};
}

// A key that is not in the list gives 0, the same as no choice. With the keys a, b, c the model b
// gives 2.
int calibrationModelIndex(const std::string& model)
{
    const auto& names = resources::calibrationModelNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (model == names[i].key) return static_cast<int>(i) + 1;
    return 0;
}

// Inverse of calibrationModelIndex. With three models, 2 gives the second key, while 0, 4 and a
// negative index give the empty string.
std::string calibrationModelOfIndex(int index)
{
    const auto& names = resources::calibrationModelNames();
    if (index < 1 || index > static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(index - 1)].key;
}

void saveSampleCalibrationModel(const QString& rawFile, const std::string& model)
{
    const std::string path = files::companionPath(rawFile.toStdString(), files::ext::SampleExtras);
    // An optional left without a value stands for removing the key, as opposed to storing an empty
    // text.
    std::optional<std::string> value;
    if (!model.empty()) value = model;
    // Nothing to write when the sample keeps no choice and has no companion.
    if (!value && !files::readKeyValue(path, "calibration.model")) return;
    files::updateKeyValues(path, {{"calibration.model", value}});
}

// ---- 135 ----------------------------------------------------------------------

LallsParameterDialog::LallsParameterDialog(QWidget* parent, int languageOffset, QString rawFile)
    : platform::ui::Dialog(parent, resources::ui::lallsParameterDialog(), languageOffset), rawFile_(std::move(rawFile))
{
}

void LallsParameterDialog::setupWindow()
{
    // Two passes over the settings file: the four values of the
    // concentration signal, then the detector settings; any failure leaves
    // every field empty.
    try {
        const files::RunSettings s = files::readRunSettings(settingsPath(rawFile_));
        setText(resources::ui::LallsFlowRate, sixDecimals(s.conc.flowRate));
        setText(resources::ui::LallsLoopVolume, sixDecimals(s.conc.loopVolume));
        setText(resources::ui::LallsConcentration, sixDecimals(s.conc.concentration));
        setText(resources::ui::LallsDetectorLag, sixDecimals(s.conc.detectorLag));
        setText(resources::ui::LallsG0, sixDecimals(s.detector.G0));
        // Twelve decimals keep a small constant alive: 0.0000001234 would appear as 0.000000 with
        // six and be read back as zero.
        setText(resources::ui::LallsAttenuation,
                QString::fromStdString(svx::formatFixed(s.detector.attenuation.value(), 1, 12)));
        setText(resources::ui::LallsRefractiveIndex, sixDecimals(s.detector.refractiveIndex));
        setText(resources::ui::LallsDndc, sixDecimals(s.detector.dndc));
        setText(resources::ui::LallsA2, sixDecimals(s.detector.A2));
        setText(resources::ui::LallsAngle, sixDecimals(s.detector.angle));
        setText(resources::ui::LallsSigmaL, sixDecimals(s.detector.sigmaL));
    } catch (const std::exception&) {
    }
    setCheck(resources::ui::LallsSigma15, 1);
    setCheck(resources::ui::LallsSigma2, 0);
    setCheck(resources::ui::LallsSigma3, 0);
}

void LallsParameterDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QString());
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

bool LallsParameterDialog::canClose()
{
    // The order of this list decides the focus: with both the flow rate and dn/dc bad, the flow
    // rate is focused. On false the local struct is dropped and values_ keeps its former content.
    LallsParameters v;
    if (!readFields(this, {{resources::ui::LallsLoopVolume, &v.loopVolume},
                           {resources::ui::LallsConcentration, &v.concentration},
                           {resources::ui::LallsFlowRate, &v.flowRate},
                           {resources::ui::LallsDetectorLag, &v.detectorLag},
                           {resources::ui::LallsG0, &v.G0},
                           {resources::ui::LallsAttenuation, &v.attenuation},
                           {resources::ui::LallsRefractiveIndex, &v.refractiveIndex},
                           {resources::ui::LallsDndc, &v.dndc},
                           {resources::ui::LallsA2, &v.A2},
                           {resources::ui::LallsAngle, &v.angle},
                           {resources::ui::LallsSigmaL, &v.sigmaL}}))
        return false;
    values_ = v;
    factor_ = noiseFactorOf(checkState(resources::ui::LallsSigma15), checkState(resources::ui::LallsSigma2));
    return true;
}

}  // namespace elvano::signals::ui
