/*
 * Pairs CoInitializeEx with CoUninitialize, which is skipped when the former failed.
 */
#include "com_apartment.h"

#include <windows.h>

#include <objbase.h>

namespace win32 {

ComApartment::ComApartment()
{
    m_initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        CoUninitialize();
}

} // namespace win32
