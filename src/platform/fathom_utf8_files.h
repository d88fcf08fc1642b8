/* Put before Fathom's tbprobe.c as tools/windows.sh compiles it for Windows:
   the engine hands the library its folders in UTF-8, as the GUI sends them,
   and the library opens its tables with CreateFile, which on Windows reads a
   name in the system's code page, where a folder whose name has an accented
   letter may not be found. Its calls go here instead, to the wide-character
   CreateFileW. C, as the library is. */
#ifndef KELVARIN_FATHOM_UTF8_FILES_H
#define KELVARIN_FATHOM_UTF8_FILES_H

#include <stdlib.h>
/* As the library includes it: its own min and max stand. */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

static HANDLE kelvarin_create_file_utf8(const char* name, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                        DWORD disposition, DWORD flags, HANDLE template_file) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, NULL, 0);
  wchar_t* wide = length > 0 ? (wchar_t*)malloc(sizeof(wchar_t) * (size_t)length) : NULL;
  if (!wide) return INVALID_HANDLE_VALUE;
  MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, length);
  const HANDLE file = CreateFileW(wide, access, share, security, disposition, flags, template_file);
  free(wide);
  return file;
}

#undef CreateFile
#define CreateFile kelvarin_create_file_utf8

#endif
