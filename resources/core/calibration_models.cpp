/*
 * Keeps the table that joins the stored name of a calibration model to its English and German
 * labels, and looks labels up in it.
 */
#include "resources/core/calibration_models.h"

namespace elvano::resources {

const std::vector<CalibrationModelName>& calibrationModelNames()
{
    static const std::vector<CalibrationModelName> names = {
        {"linear", "Straight line", "Gerade"},
        {"poly2", "Polynomial of degree 2", "Polynom 2. Grades"},
        {"poly3", "Polynomial of degree 3", "Polynom 3. Grades"},
        {"poly4", "Polynomial of degree 4", "Polynom 4. Grades"},
        {"poly5", "Polynomial of degree 5", "Polynom 5. Grades"},
        {"poly6", "Polynomial of degree 6", "Polynom 6. Grades"},
        {"poly7", "Polynomial of degree 7", "Polynom 7. Grades"},
        {"spline", "Natural spline", "Natürlicher Spline"},
    };
    return names;
}

// Only an offset of 100 selects German; any other value gives English. So "poly3" with 100 becomes
// "Polynom 3. Grades". The comparison is by content and case-sensitive, and a key that is not
// found, such as "poly8", comes back unchanged instead of failing.
QString calibrationModelText(const std::string& key, int languageOffset)
{
    for (const CalibrationModelName& n : calibrationModelNames())
        if (key == n.key) return QString::fromUtf8(languageOffset == 100 ? n.de : n.en);
    return QString::fromStdString(key);
}

}  // namespace elvano::resources
