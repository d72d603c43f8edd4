/*
 * Packs a project text into zip bytes and unpacks it again, working on libzip memory sources.
 * Packing converts the text to its file form, adds it as the one entry, closes the archive and
 * then reads the finished bytes back from the source. Unpacking checks the entry's name and size
 * before it reads any content, and hands out text only when the unpacked length matches the
 * header.
 */
#include "repository/zRepositoryArchive.h"

#include <zip.h>

#include <cstdio>

#include "utils/zEncoding.h"
#include "utils/zError.h"

namespace {

// The bytes a memory source holds after its archive was closed.
bool ReadWholeSource(zip_source_t* source, std::string& bytes) {
  if (zip_source_open(source) < 0) return false;
  bool ok = zip_source_seek(source, 0, SEEK_END) == 0;
  const zip_int64_t size = ok ? zip_source_tell(source) : -1;
  // The seek to the end only measures the size; without this seek back the read would start behind
  // the last byte.
  ok = size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<std::size_t>(size));
    ok = zip_source_read(source, bytes.data(), static_cast<zip_uint64_t>(size)) == size;
  }
  zip_source_close(source);
  return ok;
}

}  // namespace

std::string ZipProjectText(std::string_view engineText) {
  // The entry is a project file, in the form every project file has.
  const std::string projectText = ProjectTextToFileBytes(engineText);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (source == nullptr) throw EVELError("Unable to create the project archive.");
  zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    // A failed open leaves the source with the caller, while an opened archive owns it.
    zip_source_free(source);
    zip_error_fini(&error);
    throw EVELError("Unable to create the project archive.");
  }
  // The archive frees its source on close; the bytes are read from it after.
  zip_source_keep(source);
  bool ok = false;
  if (zip_source_t* entry = zip_source_buffer(archive, projectText.data(), projectText.size(), 0)) {
    ok = zip_file_add(archive, kRepositoryArchiveEntry, entry, ZIP_FL_OVERWRITE) >= 0;
    // The archive takes over the entry source only when the add succeeds.
    if (!ok) zip_source_free(entry);
  }
  if (ok) {
    // The entry's bytes are compressed here and were not copied before, so projectText has to live
    // until this call.
    ok = zip_close(archive) == 0;
  } else {
    zip_discard(archive);
  }
  std::string bytes;
  ok = ok && ReadWholeSource(source, bytes);
  // Gives back the reference taken by zip_source_keep.
  zip_source_free(source);
  zip_error_fini(&error);
  if (!ok) throw EVELError("Unable to create the project archive.");
  return bytes;
}

bool UnzipProjectText(std::string_view archiveBytes, std::string& projectText) {
  projectText.clear();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archiveBytes.data(), archiveBytes.size(), 0, &error);
  if (source == nullptr) return false;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (archive == nullptr) {
    zip_source_free(source);
    return false;
  }
  bool ok = false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size limit is checked before the buffer below is allocated from it.
  if (zip_get_num_entries(archive, 0) == 1 && zip_stat_index(archive, 0, 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_NAME) && (stat.valid & ZIP_STAT_SIZE) &&
      std::string_view(stat.name) == kRepositoryArchiveEntry && stat.size <= kMaxRepositoryProjectSize) {
    if (zip_file_t* file = zip_fopen_index(archive, 0, 0)) {
      // One byte more than the entry claims: an entry that unpacks to more
      // than its header says is no archive this program wrote.
      std::string text(static_cast<std::size_t>(stat.size) + 1, '\0');
      zip_uint64_t total = 0;
      zip_int64_t got = 0;
      // One read may deliver less than asked, so the loop runs until the buffer is full, the entry
      // ends or an error comes back.
      while (total < text.size() &&
             (got = zip_fread(file, text.data() + total, text.size() - total)) > 0)
        total += static_cast<zip_uint64_t>(got);
      // An entry claiming 10 bytes gets a buffer of 11; if 11 arrive, the total differs from 10
      // and the archive is refused.
      ok = got >= 0 && total == stat.size;
      zip_fclose(file);
      if (ok) {
        text.resize(static_cast<std::size_t>(total));
        projectText = FileBytesToProjectText(std::move(text));
      }
    }
  }
  zip_discard(archive);
  return ok;
}
