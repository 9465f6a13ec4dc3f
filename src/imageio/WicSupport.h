#pragma once

// What the Windows Imaging Component's reader and writer share: COM started for the
// length of one call, an owner for interface pointers, and the factory.
#include <windows.h>
#include <wincodec.h>

namespace kestrane::imageio {

// Owns one COM interface pointer.
template <class T>
class Com {
  public:
    Com() = default;
    ~Com() {
        if (p_) p_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    T* operator->() const { return p_; }
    T* get() const { return p_; }
    T** out() { return &p_; }

  private:
    T* p_ = nullptr;
};

// COM for the calls of one picture. S_FALSE (already started on this thread) is undone
// like S_OK; RPC_E_CHANGED_MODE (started in the other mode) still lets WIC work.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    HRESULT result_;
};

inline HRESULT CreateWicFactory(Com<IWICImagingFactory>& factory) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            reinterpret_cast<void**>(factory.out()));
}

}  // namespace kestrane::imageio
