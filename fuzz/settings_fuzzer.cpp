// Feeds the readers of duotone and lens settings. An input's first byte picks the reader, and the rest is its data.
//
// Beyond what the sanitizers see: a load that fails must change nothing, and whatever does load must be fit to be
// edited, printed and copied, and must come back the same from each form that it is saved in.

#include <unistd.h>
#include <zebimg/duotone.h>
#include <zebimg/lens.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

#include "duotone/settings.h"

namespace {

namespace fs = std::filesystem;
using zeb::DuotoneHandle;
using Bytes = std::vector<uint8_t>;
using Input = std::span<const uint8_t>;

enum Reader { kFile, kInkFile, kArchive, kInkArchive, kArray, kPercentArray, kProperty, kLens, kReaders };

const ColorSystem::ColorContext context;

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "It does not hold that %s\n", what);
  std::abort();
}

void writeFile(const fs::path& path, Input bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

// In memory if possible: every save waits for the medium.
const struct ScratchFile {
  ~ScratchFile() { fs::remove(path); }

  Bytes read() const {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  const fs::path path = (fs::exists("/dev/shm") ? "/dev/shm" : fs::temp_directory_path()) /
                        ("settings_fuzzer." + std::to_string(getpid()));
  const std::wstring name = path.wstring();
} scratch;

Bytes bytesAt(const void* data, size_t size) {
  return {static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
}

// A fixed-size form from as much of it as the input has.
template <class Form>
Form padded(Input input) {
  Form form{};
  std::copy_n(input.begin(), std::min(input.size(), sizeof form), reinterpret_cast<uint8_t*>(&form));
  return form;
}

Bytes archived(const auto& record) {
  KvoUtils::MemoryStream stream;
  KvoClr::OutputArchive archive(stream);
  check(record.SaveIn(archive), "a record can be archived");
  return stream.GetBytes();
}

bool loadArchive(auto& record, Input input) {
  KvoUtils::MemoryStream stream(Bytes(input.begin(), input.end()));
  KvoClr::InputArchive archive(stream);
  return record.LoadFrom(archive);
}

bool loadProperty(DUOTONEIUI& duotone, Input input) {
  // The host vouches for as many bytes as the block says it has, and for no more.
  Bytes block(std::max<size_t>(padded<uint16_t>(input), sizeof(uint16_t)));
  std::copy_n(input.begin(), std::min(input.size(), block.size()), block.begin());
  return ConvertDUOTONEPROPtoDUOTONEIUI(reinterpret_cast<const DUOTONEPROP*>(block.data()), &duotone);
}

bool load(Reader reader, DUOTONEIUI& duotone, Input input) {
  if (reader == kFile || reader == kInkFile) writeFile(scratch.path, input);
  switch (reader) {
    case kFile: return DUOLoadDuotoneFile(&duotone, scratch.name);
    case kInkFile: return DUOLoadInkFile(duotone.ink, scratch.name);
    case kArchive: return loadArchive(duotone, input);
    case kInkArchive: return loadArchive(duotone.ink[0], input);
    case kProperty: return loadProperty(duotone, input);
    default: {
      auto array = padded<XAVDUOTONEARRAY>(input);
      const DuotoneHandle loaded(DUOConvertArrayToList(&array, reader == kPercentArray));
      DUOSetupXavOverPrint(&array, DUO_ALL_INKS, DUO_NONE, context);
      return DUOCopyDuotone(&duotone, loaded.get());
    }
  }
}

// What that reader would take for this duotone.
Bytes saved(Reader reader, const DUOTONEIUI& duotone) {
  switch (reader) {
    case kFile: check(DUOSaveDuotoneFile(&duotone, scratch.name, context), "a file is saved"); return scratch.read();
    case kInkFile: check(DUOSaveInkFile(duotone.ink, scratch.name, context), "an ink is saved"); return scratch.read();
    case kArchive: return archived(duotone);
    case kInkArchive: return archived(duotone.ink[0]);
    case kProperty: {
      DUOTONEPROP* made = nullptr;
      check(ConvertDUOTONEIUItoDUOTONEPROP(&duotone, &made, context), "a property block is made");
      const zeb::Handle<DUOTONEPROP, DeleteDuotoneProperty> property(made);
      return bytesAt(made, made->size);
    }
    default: {
      const std::unique_ptr<XAVDUOTONEARRAY> array(DUOConvertListToArray(&duotone, reader == kPercentArray, context));
      return bytesAt(array.get(), sizeof *array);
    }
  }
}

// Inks of two, three, four and five handles.
DuotoneHandle sampleDuotone() {
  DuotoneHandle duotone(DUOCreateDuotone(context));
  for (int i = 1; i < DUO_MAX_INKS; ++i) {
    for (int added = 1; added <= i; ++added) {
      const HANDLEPOINT point{int16_t(60 * added), int16_t(25 * i * added)};
      DUOAddHandle(&duotone->ink[i], &point);
    }
  }
  duotone->inkCount = DUO_MAX_INKS;
  duotone->useOverprint = 1;
  return duotone;
}

// Levels 0..255 from head to tail, rising at both ends and never falling between them.
bool standsInOrder(const LINEINFODUO& ink) {
  std::vector<int> levels;
  for (const LINEHANDLE* handle = ink.head; handle; handle = handle->next) levels.push_back(handle->point.x);
  for (size_t i = 1; i < levels.size(); ++i) {
    const bool atAnEnd = i == 1 || i == levels.size() - 1;
    if (atAnEnd ? levels[i - 1] >= levels[i] : levels[i - 1] > levels[i]) return false;
  }
  return levels.front() >= 0 && levels.back() <= 255;
}

void checkStoredForms(const DUOTONEIUI& duotone) {
  // Other forms take handles that a file, which a crash may have torn, refuses.
  const bool fileTakesIt = std::ranges::all_of(duotone.ink, standsInOrder);
  for (const Reader reader : {kFile, kArchive, kProperty}) {
    const Bytes bytes = saved(reader, duotone);
    const DuotoneHandle again(new DUOTONEIUI);
    const bool comesBack = load(reader, *again, bytes) && saved(reader, *again) == bytes;
    check(comesBack == (reader != kFile || fileTakesIt), "what was saved comes back the same, where it may");
  }
  saved(kPercentArray, duotone);
}

void use(DUOTONEIUI& duotone) {
  const DuotoneHandle copy(new DUOTONEIUI);
  check(DUOCopyDuotone(copy.get(), &duotone) && archived(*copy) == archived(duotone), "a copy is the same");
  checkStoredForms(duotone);

  __RPALETTE palette{DUO_LEVELS, {}};
  DUOCreateDuotoneTable(&duotone, &palette, context);  // With the curves as they were stored.
  for (LINEINFODUO& ink : duotone.ink) {
    std::wstring name;
    DUOGetColorName(name, &ink.inkColor);
    const HANDLEPOINT middle{128, 100};
    if (DUOCreateLinePoints(&ink)) check(std::ranges::max(ink.curve) <= 255, "a rebuilt curve is in range");
    DUOAddHandle(&ink, &middle);
    DUODeleteHandle(&ink, ink.head->next);
  }
  const DuotoneHandle duplicate(DUODuplicateDuotone(&duotone, context));
  check(DUOCreateDuotoneTable(duplicate.get(), &palette, context), "a table is made");
}

void fuzzDuotone(Reader reader, Input input) {
  const DuotoneHandle duotone = sampleDuotone();
  static const Bytes untouched = archived(*duotone);
  if (load(reader, *duotone, input)) {
    use(*duotone);
  } else {
    check(archived(*duotone) == untouched, "a failed load changes nothing");
  }
}

// Loading drops what the form does not carry; from then on nothing more is lost.
template <class Form>
void fuzzLens(Input input) {
  LENSINFO lens;
  Form first, second;
  lens = padded<Form>(input);
  LENSINFO(lens).SaveIn(first, context);
  lens = first;
  lens.SaveIn(second, context);
  check(std::memcmp(&first, &second, sizeof first) == 0, "a lens comes back the same");
}

void writeSeed(const std::string& name, Reader reader, Bytes bytes) {
  bytes.insert(bytes.begin(), reader);
  writeFile("corpus/seed-" + name, bytes);
}

}  // namespace

// Seeds the corpus of scripts/fuzz with a sound input for each reader and each kind of lens.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fs::is_directory("corpus")) return 0;
  for (int reader = 0; reader < kLens; ++reader) {
    writeSeed(std::to_string(reader), Reader(reader), saved(Reader(reader), *sampleDuotone()));
  }
  for (uint8_t kind = 1; kind <= 30; ++kind) {
    Bytes form(offsetof(LENSINFO_QVD12, block) + 100);
    form[0] = kind;
    writeSeed("lens-" + std::to_string(kind), kLens, form);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto reader = static_cast<Reader>(data[0] % kReaders);
  const Input input(data + 1, size - 1);
  if (reader != kLens) {
    fuzzDuotone(reader, input);
    return 0;
  }
  fuzzLens<LENSINFO_QVD12>(input);
  fuzzLens<LENSINFO_QVD14>(input);
  fuzzLens<LENSINFO_QVD15>(input);
  fuzzLens<LENSINFO_QVD16_3>(input);
  fuzzLens<LENSINFO_QVD17_3>(input);
  return 0;
}
