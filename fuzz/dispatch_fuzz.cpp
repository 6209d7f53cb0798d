// Fuzzes the capture control's automation interface: each input is read as a
// sequence of Invoke calls on a fresh control over the real capture engine
// (and on the name lists it hands out) with random dispatch ids, call kinds,
// argument counts, named arguments, types and values, including values passed
// by reference and chains of VT_BYREF|VT_VARIANT references, some of them
// cyclic. Memory errors and undefined behaviour are the sanitizers' to find;
// the harness itself checks that every DISP_E_EXCEPTION carries a sentence.
//
// Recordings go to a private folder that is both the current folder and the
// home folder (drive C:); a file name that would lead out of it is replaced
// before the call, and the folder is emptied after each input.
#include "capture_ids.h"
#include "capture_control.h"
#include "oleauto.h"
#include "winshell.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Reads the fuzzer's bytes as numbers; past the end every read gives 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t u16() { return uint16_t(u8() | u8() << 8); }
    uint32_t u32() { return uint32_t(u16()) | uint32_t(u16()) << 16; }
    double f64()
    {
        uint64_t bits = uint64_t(u32()) | uint64_t(u32()) << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string& sandbox()
{
    static std::string dir;
    return dir;
}

bool insideSandbox(const std::string& native)
{
    const std::string& root = sandbox();
    return native == root || native.compare(0, root.size() + 1, root + "/") == 0;
}

// Text a person or a script might give as a file name, and random text.
BSTR fuzzText(Bytes& in)
{
    static const char* const names[] = {
        "c:\\take.wav",
        "C:/take.mp3",
        "take.wma",
        "c:\\..\\..\\x.wav",
        "\\\\server\\share\\x.wav",
        "d:\\x.wav",
        "c:\\no\\such\\folder\\x.wav",
        "",
        "c:\\",
        ".",
        "c:take",
        "\\\\?\\c:\\x",
        "x.WAV",
        "  ",
        "44100",
        "True",
        "-1",
        "1e400",
        "nan",
        "0x10",
    };
    uint8_t pick = in.u8();
    if (pick < 2 * std::size(names))
        return platform::bstrFromUtf8(names[pick % std::size(names)]);
    size_t length = in.u8() % 48;
    std::vector<OLECHAR> units(length);
    for (OLECHAR& u : units)
        u = (in.u8() & 1) ? OLECHAR(in.u16()) : OLECHAR(0x20 + in.u8() % 0x5F);
    return SysAllocStringLen(units.data(), UINT(length));
}

// One argument with the storage its references point into. Arguments live
// in a fixed array, so references between them stay valid.
struct Argument {
    VARIANT v;
    SHORT i2 = 0;
    LONG i4 = 0;
    BYTE ui1 = 0;
    float r4 = 0;
    double r8 = 0;
    VARIANT_BOOL flag = 0;
    SCODE scode = 0;
    BSTR text = nullptr;          // owned, whether passed by value or by reference
    IDispatch* object = nullptr;  // borrowed
    VARIANT target;               // what a VT_BYREF|VT_VARIANT points to when it is not another argument
    uint64_t spare[2] = {0, 0};
};

constexpr int kMaxArguments = 4;

// Fills arg from the bytes. others are the call's arguments (for references
// between them); list is a name list the control handed out, or NULL.
void makeArgument(Bytes& in, Argument* arg, Argument* others, IDispatch* list)
{
    VariantInit(&arg->v);
    VariantInit(&arg->target);
    uint8_t kind = in.u8();
    bool byRef = kind & 0x80;
    VARIANT& v = arg->v;
    switch (kind % 16) {
    case 0:
        v.vt = VT_EMPTY;
        byRef = false;
        break;
    case 1:
        v.vt = VT_I2;
        arg->i2 = SHORT(in.u16());
        break;
    case 2:
        v.vt = VT_I4;
        arg->i4 = LONG(in.u32());
        break;
    case 3:
        v.vt = VT_UI1;
        arg->ui1 = in.u8();
        break;
    case 4:
        v.vt = VT_R4;
        arg->r4 = float(in.f64());
        break;
    case 5:
        v.vt = VT_R8;
        arg->r8 = in.f64();
        break;
    case 6:
        v.vt = VT_BOOL;
        arg->flag = VARIANT_BOOL(in.u16());
        break;
    case 7:
    case 8:
    case 9:
        v.vt = VT_BSTR;
        arg->text = fuzzText(in);
        break;
    case 10:
        v.vt = VT_DISPATCH;
        arg->object = (in.u8() & 1) ? list : nullptr;
        break;
    case 11:
        v.vt = VT_ERROR;
        arg->scode = SCODE(in.u32());
        break;
    case 12:
        v.vt = VT_NULL;
        byRef = false;
        break;
    case 13: {
        // A reference to another argument of the call (itself included),
        // which can make a cycle.
        v.vt = VT_VARIANT | VT_BYREF;
        v.pvarVal = &others[in.u8() % kMaxArguments].v;
        return;
    }
    case 14: {
        // A chain of references to a plain value.
        v.vt = VT_VARIANT | VT_BYREF;
        v.pvarVal = &arg->target;
        arg->target.vt = VT_I4;
        arg->target.lVal = LONG(in.u32());
        return;
    }
    default:
        // A type the control does not take, by value: nothing it points to
        // is read.
        v.vt = VARTYPE(in.u16() & ~VT_BYREF);
        v.byref = arg->spare;
        return;
    }
    if (!byRef) {
        switch (v.vt) {
        case VT_I2:
            v.iVal = arg->i2;
            break;
        case VT_I4:
            v.lVal = arg->i4;
            break;
        case VT_UI1:
            v.bVal = arg->ui1;
            break;
        case VT_R4:
            v.fltVal = arg->r4;
            break;
        case VT_R8:
            v.dblVal = arg->r8;
            break;
        case VT_BOOL:
            v.boolVal = arg->flag;
            break;
        case VT_BSTR:
            v.bstrVal = arg->text;
            break;
        case VT_DISPATCH:
            v.pdispVal = arg->object;
            break;
        case VT_ERROR:
            v.scode = arg->scode;
            break;
        default:
            break;
        }
        return;
    }
    switch (v.vt) {
    case VT_I2:
        v.piVal = &arg->i2;
        break;
    case VT_I4:
        v.plVal = &arg->i4;
        break;
    case VT_UI1:
        v.pbVal = &arg->ui1;
        break;
    case VT_R4:
        v.pfltVal = &arg->r4;
        break;
    case VT_R8:
        v.pdblVal = &arg->r8;
        break;
    case VT_BOOL:
        v.pboolVal = &arg->flag;
        break;
    case VT_BSTR:
        v.pbstrVal = &arg->text;
        break;
    case VT_DISPATCH:
        v.ppdispVal = &arg->object;
        break;
    case VT_ERROR:
        v.pscode = &arg->scode;
        break;
    default:
        break;
    }
    v.vt |= VT_BYREF;
}

// The file name the control would take from a put of its file-name property;
// a name outside the sandbox is replaced by one inside it, so the fuzzer
// writes nowhere else.
void keepFileNameInSandbox(Argument* arg)
{
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &arg->v, 0, VT_BSTR)))
        return;
    std::string native = platform::nativePath(platform::utf8FromBstr(text.bstrVal));
    VariantClear(&text);
    if (native.empty() || insideSandbox(native))
        return;
    SysFreeString(arg->text);
    arg->text = platform::bstrFromUtf8("c:\\outside.wav");
    VariantInit(&arg->v);
    arg->v.vt = VT_BSTR;
    arg->v.bstrVal = arg->text;
}

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "dispatch fuzz: %s\n", what);
        std::abort();
    }
}

// One Invoke built from the bytes, on the control or on the last list.
void invokeOnce(Bytes& in, IDispatch* control, IDispatch** list)
{
    uint8_t head = in.u8();
    IDispatch* target = (head & 0x80) && *list ? *list : control;
    DISPID id = (head & 0x40) ? DISPID(in.u32()) : DISPID(int(in.u8() % 20) - 3);
    static const WORD kinds[] = {DISPATCH_METHOD,
                                 DISPATCH_PROPERTYGET,
                                 DISPATCH_PROPERTYPUT,
                                 DISPATCH_PROPERTYPUTREF,
                                 DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                                 0};
    uint8_t k = in.u8();
    WORD flags = k < 240 ? kinds[k % std::size(kinds)] : in.u16();

    Argument args[kMaxArguments];
    UINT count = in.u8() % (kMaxArguments + 1);
    for (UINT i = 0; i < kMaxArguments; ++i) {
        VariantInit(&args[i].v);
        VariantInit(&args[i].target);
    }
    for (UINT i = 0; i < count; ++i)
        makeArgument(in, &args[i], args, *list);
    if (target == control && id == DISPID_FILE_NAME)
        for (UINT i = 0; i < count; ++i)
            keepFileNameInSandbox(&args[i]);

    // Named arguments: usually the one a property put names, sometimes others.
    DISPID named[2] = {DISPID_PROPERTYPUT, DISPID(in.u32() % 8)};
    uint8_t n = in.u8();
    UINT namedCount = n < 200 ? ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) ? 1 : 0) : n % 3;
    if (namedCount > count)
        namedCount = count;
    DISPPARAMS params = {count ? &args[0].v : nullptr, namedCount ? named : nullptr, count, namedCount};
    if (in.u8() == 0xFF)
        params.rgvarg = nullptr;  // arguments counted but not given

    uint8_t outputs = in.u8();
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO excep;
    std::memset(&excep, 0, sizeof excep);
    UINT argErr = 0;
    HRESULT hr = target->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, (outputs & 1) ? nullptr : &params,
                                (outputs & 2) ? nullptr : &result, (outputs & 4) ? nullptr : &excep,
                                (outputs & 8) ? nullptr : &argErr);

    if (hr == DISP_E_EXCEPTION && !(outputs & 4))
        check(excep.bstrDescription && SysStringLen(excep.bstrDescription) > 0, "a failure without a description");
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrHelpFile);

    if (SUCCEEDED(hr) && result.vt == VT_DISPATCH) {
        check(result.pdispVal != nullptr, "a list property gave no object");
        if (*list)
            (*list)->Release();
        *list = result.pdispVal;
        VariantInit(&result);
    }
    VariantClear(&result);
    for (Argument& arg : args)
        SysFreeString(arg.text);
}

void emptySandbox()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sandbox(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    char pattern[] = "/tmp/quorvel-fuzz.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir || chdir(dir) != 0) {
        std::perror("dispatch fuzz: sandbox");
        std::exit(1);
    }
    sandbox() = dir;
    // Drive C: is the home folder: it is the sandbox too.
    setenv("HOME", dir, 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(sandbox(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    IDispatch* control = quorvel::control::createCaptureControl(quorvel::control::makeEngineBackend());
    IDispatch* list = nullptr;
    for (int calls = 0; calls < 32 && !in.empty(); ++calls)
        invokeOnce(in, control, &list);
    if (list)
        list->Release();
    control->Release();  // finishes a recording still running
    emptySandbox();
    return 0;
}
