#pragma once
// Builds the header part of AVI files (the frames are never needed) with chosen streams, picture
// size, rates and faults:
//
//   dir.Write("pal.avi", VideoAvi(720, 576).Bytes());                   // 10 s at 25 fps
//   AviLayout audioFirst;  audioFirst.streams = {{"auds"}, {"vids", 1001, 30000, 300}};

#include <cstdint>
#include <string>
#include <vector>

struct AviStream {
  std::string type;  // "vids", "auds", "iavs", ...
  uint32_t scale = 1;
  uint32_t rate = 25;
  uint32_t length = 250;
  uint32_t strhSize = 56;
};

struct AviLayout {
  std::vector<AviStream> streams;
  std::string riff = "RIFF";
  std::string form = "AVI ";
  std::string hdrl = "hdrl";
  uint32_t avihSize = 56;
  bool junkBeforeStreams = false;
  int64_t hdrlSize = -1;  // -1: the true size
  int64_t firstListSize = -1;
  // The picture size, in the main header and in every video stream's format (a 40-byte bitmap
  // header); 0 x 0 leaves the format at 8 zero bytes.
  uint32_t width = 0;
  uint32_t height = 0;

  std::vector<uint8_t> Build() const {
    std::vector<uint8_t> streamLists;
    for (size_t i = 0; i < streams.size(); i++) {
      const AviStream& s = streams[i];
      std::vector<uint8_t> strl;
      Code(strl, "strl");
      Code(strl, "strh");
      U32(strl, s.strhSize);
      std::vector<uint8_t> strh(s.strhSize < 56 ? 56 : s.strhSize, 0);
      for (int k = 0; k < 4; k++) strh[k] = static_cast<uint8_t>(s.type[k]);
      Put(strh, 20, s.scale);
      Put(strh, 24, s.rate);
      Put(strh, 32, s.length);
      strh.resize(s.strhSize);
      strl.insert(strl.end(), strh.begin(), strh.end());
      Code(strl, "strf");
      if ((width || height) && s.type == "vids") {
        std::vector<uint8_t> strf(40, 0);
        Put(strf, 0, 40);
        Put(strf, 4, width);
        Put(strf, 8, height);
        U32(strl, 40);
        strl.insert(strl.end(), strf.begin(), strf.end());
      } else {
        U32(strl, 8);
        U32(strl, 0);
        U32(strl, 0);
      }
      Code(streamLists, "LIST");
      U32(streamLists, i == 0 && firstListSize >= 0 ? static_cast<uint32_t>(firstListSize)
                                                    : static_cast<uint32_t>(strl.size()));
      streamLists.insert(streamLists.end(), strl.begin(), strl.end());
    }
    std::vector<uint8_t> hdrlList;
    Code(hdrlList, hdrl.c_str());
    Code(hdrlList, "avih");
    U32(hdrlList, avihSize);
    std::vector<uint8_t> avih(56, 0);
    Put(avih, 32, width);
    Put(avih, 36, height);
    hdrlList.insert(hdrlList.end(), avih.begin(), avih.end());
    if (junkBeforeStreams) {
      Code(hdrlList, "JUNK");
      U32(hdrlList, 4);
      U32(hdrlList, 0);
    }
    hdrlList.insert(hdrlList.end(), streamLists.begin(), streamLists.end());
    std::vector<uint8_t> body;
    Code(body, form.c_str());
    Code(body, "LIST");
    U32(body,
        hdrlSize >= 0 ? static_cast<uint32_t>(hdrlSize) : static_cast<uint32_t>(hdrlList.size()));
    body.insert(body.end(), hdrlList.begin(), hdrlList.end());
    Code(body, "LIST");
    U32(body, 4);
    Code(body, "movi");
    std::vector<uint8_t> file;
    Code(file, riff.c_str());
    U32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }
  std::string Bytes() const {
    std::vector<uint8_t> b = Build();
    return std::string(b.begin(), b.end());
  }

  static void U32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  static void Code(std::vector<uint8_t>& b, const char* c) { b.insert(b.end(), c, c + 4); }
  static void Put(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
};

// One video stream of the given picture size: scale / rate frames a second, length frames.
inline AviLayout VideoAvi(uint32_t width, uint32_t height, uint32_t scale = 1, uint32_t rate = 25,
                          uint32_t length = 250) {
  AviLayout layout;
  layout.width = width;
  layout.height = height;
  AviStream video;
  video.type = "vids";
  video.scale = scale;
  video.rate = rate;
  video.length = length;
  layout.streams.push_back(video);
  return layout;
}

// A RIFF chunk of any content, padded to an even size, for files the layout cannot describe.
inline std::string RiffChunk(const char* fourcc, const std::string& body) {
  std::string c(fourcc, 4);
  for (int i = 0; i < 4; i++) c.push_back(static_cast<char>(body.size() >> (8 * i)));
  c += body;
  if (body.size() & 1) c.push_back('\0');
  return c;
}
