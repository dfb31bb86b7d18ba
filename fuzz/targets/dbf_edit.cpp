// The dBase engine editing a hostile table: the first bytes are a script of
// operations, the rest is the table.  Whatever an operation answers, the
// table stays a table: a file that opened opens again after the script.
#include "database/core/dbftable.h"
#include "fuzz/fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider p(data, size);
    const std::size_t steps = p.ConsumeIntegralInRange<std::size_t>(0, 12);
    std::vector<std::uint8_t> script = p.ConsumeBytes<std::uint8_t>(steps * 2);
    const std::vector<std::uint8_t> table = p.ConsumeRemainingBytes<std::uint8_t>();
    const std::string path = elvano::fuzz::scratchPath("table.qzd");
    elvano::fuzz::writeBytes(path, table);
    {
        elvano::database::DbfTable t;
        t.SetClock([] { return elvano::database::CalendarDate{2026, 12, 24}; });
        if (!t.Open(path)) return 0;
        for (std::size_t i = 0; i + 1 < script.size(); i += 2) {
            const int arg = script[i + 1];
            switch (script[i] % 9) {
            case 0: t.Append(); break;
            case 1: t.Insert(); break;
            case 2: t.Delete(); break;
            case 3: t.Recall(); break;
            case 4: t.Pack(); break;
            case 5: t.GoTo(arg); break;
            case 6: t.Next(); break;
            case 7: t.PutField(1 + arg % 8, std::string(std::size_t(arg % 20), char('0' + arg % 10))); break;
            case 8: t.Find(1 + arg % 8, std::string(1, char('0' + arg % 10))); break;
            }
        }
        t.Close();
    }
    elvano::database::DbfTable again;
    if (!again.Open(path)) elvano::fuzz::finding("the edited table no longer opens: " + again.ErrorText());
    return 0;
}
