// The shared type unit: number type, fixed-capacity arrays, records and
// file-type codes used by the program and every shared library.  Records are
// also the layouts of the binary data files, so their sizes are fixed.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "types/svxreal.h"

using Integer = std::int16_t;
using Word = std::uint16_t;
using Longint = std::int32_t;
using Single = float;
using Boolean = std::uint8_t;
using Byte = std::uint8_t;

namespace svx {

// Raised when an index leaves the fixed capacity of an array or a count
// exceeds it; the message names the array, the index and the bounds.
class CapacityError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

[[noreturn]] void throwIndexError(const char* what, long index, long lo, long hi);

// A fixed array with Pascal bounds [Lo..Hi]; element access is checked.
template <class T, int Lo, int Hi>
struct Array {
    static constexpr int low = Lo;
    static constexpr int high = Hi;
    static constexpr int capacity = Hi - Lo + 1;
    T data[capacity];

    T& operator[](long i)
    {
        if (i < Lo || i > Hi) throwIndexError("array", i, Lo, Hi);
        return data[i - Lo];
    }
    const T& operator[](long i) const
    {
        if (i < Lo || i > Hi) throwIndexError("array", i, Lo, Hi);
        return data[i - Lo];
    }
    T* first() { return data; }
    const T* first() const { return data; }
};

// A length-prefixed string[N]: N + 1 bytes, byte 0 holds the length.
template <int N>
struct PString {
    std::uint8_t len = 0;
    char chars[N] = {};

    std::string str() const { return std::string(chars, chars + (len <= N ? len : N)); }
    // Stores s, cut to N characters.
    void assign(std::string_view s)
    {
        std::size_t n = s.size() < std::size_t(N) ? s.size() : std::size_t(N);
        std::memset(chars, 0, N);
        std::memcpy(chars, s.data(), n);
        len = static_cast<std::uint8_t>(n);
    }
};

}  // namespace svx

// Capacity of every curve in the system.
constexpr int MessCapacity = 5000;

using Mess = svx::Array<Real, 1, 5000>;
using PMess = Real*;  // points at element 1 of a Mess
using shear = svx::Array<Real, 1, 300>;
using ShearMat = svx::Array<svx::Array<Real, 1, 25>, 1, 300>;
using gr = svx::Array<Real, 1, 2>;
using wert = svx::Array<Real, 1, 4>;
using zahlarray = svx::Array<Real, 0, 100>;
using intervall = svx::Array<Integer, 1, 100>;
using RealArray55 = svx::Array<Real, 1, 55>;
using RealArrayMP = svx::Array<Real, 1, 11>;
using RealArrayNP = svx::Array<Real, 1, 10>;
using RealArrayMpByNP = svx::Array<svx::Array<Real, 1, 10>, 1, 11>;
using RealArrayma = svx::Array<Real, 1, 6>;
using Residuum = svx::Array<Real, 1, 6>;
using RealArrayMaByMa = svx::Array<svx::Array<Real, 1, 6>, 1, 6>;
using RealArrayNpByNP = RealArrayMaByMa;
using RealArrayMaBy1 = svx::Array<svx::Array<Real, 1, 1>, 1, 6>;
using RealArrayNpByMp = RealArrayMaBy1;
using IntegerArrayNP = svx::Array<Integer, 1, 6>;
using IntegerArrayMFIt = svx::Array<Integer, 1, 6>;
using feld2Real = svx::Array<Real, 1, 10>;      // interpolation library
using feld2Single = svx::Array<Single, 1, 10>;  // regression library
using StringArray = svx::Array<svx::PString<50>, 1, 50>;
using ParArray = svx::Array<svx::PString<255>, 1, 10>;
using CHArr = svx::Array<char, 0, 128>;
using EdArray = svx::Array<CHArr, 1, 10>;
using PStr80 = svx::Array<char, 0, 79>;
using PStr256 = svx::Array<char, 0, 256>;

// File-type codes (kind argument of the format check).
constexpr Integer MMDFile = 1;
constexpr Integer EvFile = 2;
constexpr Integer LallsFile = 3;
constexpr Integer CalibrationFile = 4;
constexpr Integer RawDataFile = 5;

#pragma pack(push, 1)
struct SignalData {
    Real x;  // elution time in min
    Real y;  // concentration detector signal in mV
    Real z;  // light-scattering detector signal in mV
};
struct EV {
    Real x;
    Real y;
};
struct Lalls {
    Real x;
    Real y;
};
struct MMD {
    Real x;
    Real y;
};
struct BaseLineData {
    Integer Nr;      // interval number from 1
    Integer Anzahl;  // points counted in the interval
    Real Median;
};
struct grenzen {
    Real gr1;
    Real gr2;
    Real gr3;
    Real gr4;
};
#pragma pack(pop)

using PSignalData = SignalData*;
using PEV = EV*;
using PLalls = Real*;
using PMMD = MMD*;
using PShear = Real*;
using PShearMat = ShearMat*;
using PZahl = zahlarray*;
using PInterVall = intervall*;
using PStringArray = StringArray*;
using PParArray = ParArray*;

static_assert(sizeof(SignalData) == 18);
static_assert(sizeof(EV) == 12 && sizeof(Lalls) == 12 && sizeof(MMD) == 12);
static_assert(sizeof(BaseLineData) == 10);
static_assert(sizeof(grenzen) == 24);
static_assert(sizeof(Mess) == 30000);
static_assert(sizeof(shear) == 1800);
static_assert(sizeof(ShearMat) == 45000);
static_assert(sizeof(gr) == 12 && sizeof(wert) == 24);
static_assert(sizeof(zahlarray) == 606);
static_assert(sizeof(intervall) == 200);
static_assert(sizeof(RealArray55) == 330);
static_assert(sizeof(RealArrayMP) == 66 && sizeof(RealArrayNP) == 60);
static_assert(sizeof(RealArrayMpByNP) == 660);
static_assert(sizeof(RealArrayma) == 36 && sizeof(RealArrayMaByMa) == 216 && sizeof(RealArrayMaBy1) == 36);
static_assert(sizeof(IntegerArrayNP) == 12);
static_assert(sizeof(feld2Real) == 60 && sizeof(feld2Single) == 40);
static_assert(sizeof(StringArray) == 2550 && sizeof(ParArray) == 2560);
static_assert(sizeof(CHArr) == 129 && sizeof(EdArray) == 1290);
static_assert(sizeof(PStr80) == 80 && sizeof(PStr256) == 257);

namespace svx {

// 1-based checked view of a curve reached through a PMess (a pointer to
// element 1 of a Mess), the one the libraries use on the raw pointers they
// receive: v[i] is element i (a Real), v(i) its value, v.set(i, x) stores x
// rounded to Real.  An index outside 1..capacity throws CapacityError.
class MessView {
public:
    explicit MessView(PMess p, const char* name = "array", long capacity = MessCapacity)
        : p_(p), name_(name), cap_(capacity)
    {
    }
    Real& operator[](long i) const
    {
        if (i < 1 || i > cap_) throwIndexError(name_, i, 1, cap_);
        return p_[i - 1];
    }
    long double operator()(long i) const { return (*this)[i].value(); }
    void set(long i, long double v) const { (*this)[i] = Real(v); }
    PMess get() const { return p_; }

private:
    PMess p_;
    const char* name_;
    long cap_;
};

// Checks a count passed beside an array against the array's capacity.
void checkCount(const char* what, long n, long capacity = MessCapacity);

}  // namespace svx
