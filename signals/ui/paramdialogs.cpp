#include "signals/ui/paramdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "resources/core/calibration_models.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "types/scitext.h"
#include "platform/ui/services.h"
#include "files/core/settingsfile.h"
#include "resources/ui/signals_dialogs.h"

namespace signalwin {

namespace {

QString pick(int offset, const char* en, const char* de)
{
    return QString::fromUtf8(offset == platform::German ? de : en);
}

QString sixDecimals(Real v) { return QString::fromStdString(svx::formatFixed(v.value(), 2, 6)); }

std::string settingsPath(const QString& rawFile)
{
    return svx::files::existingCompanion(rawFile.toStdString(), svx::files::ext::Settings);
}

void showBadInput(platform::Dialog* d)
{
    const int o = d->language();
    platform::messageBox(d, pick(o, "No regular Input Values !", "Ungültige Eingabedaten !"), pick(o, "Error", "Fehler"),
                         platform::mb::IconStop);
}

// Reads the fields into the values; the first field that is not a number is
// focused and false returned.
bool readFields(platform::Dialog* d, std::initializer_list<std::pair<int, Real*>> fields)
{
    bool ok = true;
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

Real noiseFactorOf(int first, int second)
{
    if (first == 1) return Real(1.5);
    if (second == 1) return Real(2);
    return Real(3);
}

bool fieldValue(const QString& text, Real& out)
{
    long double v = 0;
    if (!svx::parseNumber(text.toStdString(), v)) return false;
    return Real::tryFrom(v, &out);
}

// ---- 130 ----------------------------------------------------------------------

ConcParameterDialog::ConcParameterDialog(QWidget* parent, int languageOffset, QString rawFile,
                                         CalibrationChoice& calibration)
    : platform::Dialog(parent, res::concParameterDialog(), languageOffset), rawFile_(std::move(rawFile)),
      calibration_(calibration)
{
}

void ConcParameterDialog::setupWindow()
{
    try {
        const svx::files::ConcentrationSettings s = svx::files::readConcentrationSettings(settingsPath(rawFile_));
        setText(res::ConcLoopVolume, sixDecimals(s.loopVolume));
        setText(res::ConcConcentration, sixDecimals(s.concentration));
        setText(res::ConcFlowRate, sixDecimals(s.flowRate));
        setText(res::ConcDetectorLag, sixDecimals(s.detectorLag));
    } catch (const std::exception&) {
        // A missing or short settings file leaves the fields empty; the user
        // types the values.
    }
    setCheck(res::ConcSigma15, 1);
    setCheck(res::ConcSigma2, 0);
    setCheck(res::ConcSigma3, 0);
    calibration_.chosen = false;
    // The calibration model: the sample's own choice, else the one saved
    // with the calibration file (first item).
    const int o = language();
    clearItems(res::ConcCalibrationModel);
    addItem(res::ConcCalibrationModel, pick(o, "As saved with the calibration", "Wie mit der Kalibrierung gespeichert"));
    for (const res::CalibrationModelName& m : res::calibrationModelNames())
        addItem(res::ConcCalibrationModel, res::calibrationModelText(m.key, o));
    setCurrentIndex(res::ConcCalibrationModel, calibrationModelIndex(sampleCalibrationModel(rawFile_)));
}

void ConcParameterDialog::chooseCalibrationFile()
{
    calibration_.chosen = false;
    platform::FileDialogRequest req;
    req.mode = platform::FileDialogRequest::Open;
    req.owner = this;
    req.filters = {{QStringLiteral("Elvano Calibration File"), QStringLiteral("*.kal")}};
    req.defaultExtension = QStringLiteral("kal");
    req.directory = calibrationFolder(rawFile_);
    req.mustExist = true;
    const auto r = platform::fileDialog(req);
    if (!r) return;
    calibration_.chosen = true;
    calibration_.path = r->path;
    calibration_.title = QFileInfo(r->path).fileName();
    setText(res::ConcCalibrationTitle, calibration_.title);
}

void ConcParameterDialog::onCommand(int id)
{
    if (id == res::ConcCalibrationButton) {
        chooseCalibrationFile();
        return;
    }
    if (id == platform::IDHELP) {
        platform::services().help->showHandbook(this, QString());
        return;
    }
    platform::Dialog::onCommand(id);
}

bool ConcParameterDialog::canClose()
{
    ConcentrationParameters v;
    if (!readFields(this, {{res::ConcLoopVolume, &v.loopVolume},
                           {res::ConcConcentration, &v.concentration},
                           {res::ConcFlowRate, &v.flowRate},
                           {res::ConcDetectorLag, &v.detectorLag}}))
        return false;
    const Real factor = noiseFactorOf(checkState(res::ConcSigma15), checkState(res::ConcSigma2));
    if (!calibration_.chosen) {
        const int o = language();
        platform::messageBox(this, pick(o, "You must select a Calibration File!", "Es ist keine Kalibrierdatei gewählt worden !"),
                             pick(o, "Error", "Fehler"), platform::mb::IconStop);
        return false;
    }
    const std::string model = calibrationModelOfIndex(currentIndex(res::ConcCalibrationModel));
    try {
        saveSampleCalibrationModel(rawFile_, model);
    } catch (const std::exception& e) {
        const int o = language();
        platform::messageBox(this,
                             pick(o, "The calibration model cannot be kept beside the sample:\n",
                                  "Das Kalibriermodell kann nicht neben dem Sample gespeichert werden:\n") +
                                 QString::fromUtf8(e.what()),
                             pick(o, "Error", "Fehler"), platform::mb::IconStop);
        return false;
    }
    values_ = v;
    factor_ = factor;
    return true;
}

std::string sampleCalibrationModel(const QString& rawFile)
{
    try {
        const auto v = svx::files::readKeyValue(
            svx::files::companionPath(rawFile.toStdString(), svx::files::ext::SampleExtras), "calibration.model");
        if (v) return *v;
    } catch (const std::exception&) {
        // An unreadable companion leaves the choice to the calibration; the
        // evaluation reports the file.
    }
    return {};
}

int calibrationModelIndex(const std::string& model)
{
    const auto& names = res::calibrationModelNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (model == names[i].key) return static_cast<int>(i) + 1;
    return 0;
}

std::string calibrationModelOfIndex(int index)
{
    const auto& names = res::calibrationModelNames();
    if (index < 1 || index > static_cast<int>(names.size())) return {};
    return names[static_cast<std::size_t>(index - 1)].key;
}

void saveSampleCalibrationModel(const QString& rawFile, const std::string& model)
{
    const std::string path = svx::files::companionPath(rawFile.toStdString(), svx::files::ext::SampleExtras);
    std::optional<std::string> value;
    if (!model.empty()) value = model;
    // Nothing to write when the sample keeps no choice and has no companion.
    if (!value && !svx::files::readKeyValue(path, "calibration.model")) return;
    svx::files::updateKeyValues(path, {{"calibration.model", value}});
}

// ---- 135 ----------------------------------------------------------------------

LallsParameterDialog::LallsParameterDialog(QWidget* parent, int languageOffset, QString rawFile)
    : platform::Dialog(parent, res::lallsParameterDialog(), languageOffset), rawFile_(std::move(rawFile))
{
}

void LallsParameterDialog::setupWindow()
{
    // Two passes over the settings file: the four values of the
    // concentration signal, then the detector settings; any failure leaves
    // every field empty.
    try {
        const svx::files::RunSettings s = svx::files::readRunSettings(settingsPath(rawFile_));
        setText(res::LallsFlowRate, sixDecimals(s.conc.flowRate));
        setText(res::LallsLoopVolume, sixDecimals(s.conc.loopVolume));
        setText(res::LallsConcentration, sixDecimals(s.conc.concentration));
        setText(res::LallsDetectorLag, sixDecimals(s.conc.detectorLag));
        setText(res::LallsG0, sixDecimals(s.detector.G0));
        setText(res::LallsAttenuation, QString::fromStdString(svx::formatFixed(s.detector.attenuation.value(), 1, 12)));
        setText(res::LallsRefractiveIndex, sixDecimals(s.detector.refractiveIndex));
        setText(res::LallsDndc, sixDecimals(s.detector.dndc));
        setText(res::LallsA2, sixDecimals(s.detector.A2));
        setText(res::LallsAngle, sixDecimals(s.detector.angle));
        setText(res::LallsSigmaL, sixDecimals(s.detector.sigmaL));
    } catch (const std::exception&) {
    }
    setCheck(res::LallsSigma15, 1);
    setCheck(res::LallsSigma2, 0);
    setCheck(res::LallsSigma3, 0);
}

void LallsParameterDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::services().help->showHandbook(this, QString());
        return;
    }
    platform::Dialog::onCommand(id);
}

bool LallsParameterDialog::canClose()
{
    LallsParameters v;
    if (!readFields(this, {{res::LallsLoopVolume, &v.loopVolume},
                           {res::LallsConcentration, &v.concentration},
                           {res::LallsFlowRate, &v.flowRate},
                           {res::LallsDetectorLag, &v.detectorLag},
                           {res::LallsG0, &v.G0},
                           {res::LallsAttenuation, &v.attenuation},
                           {res::LallsRefractiveIndex, &v.refractiveIndex},
                           {res::LallsDndc, &v.dndc},
                           {res::LallsA2, &v.A2},
                           {res::LallsAngle, &v.angle},
                           {res::LallsSigmaL, &v.sigmaL}}))
        return false;
    values_ = v;
    factor_ = noiseFactorOf(checkState(res::LallsSigma15), checkState(res::LallsSigma2));
    return true;
}

}  // namespace signalwin
