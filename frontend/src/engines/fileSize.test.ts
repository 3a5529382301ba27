import { sizeText } from "./fileSize";

test.each([
  [null, "—"],
  [0, "—"],
  [Number.NaN, "—"],
  [1, "1 byte"],
  [512, "512 bytes"],
  [1023, "1,023 bytes"],
  [1024, "1.0 KB"],
  [4608, "4.5 KB"],
  [10_188, "9.9 KB"],
  [10_240, "10 KB"],
  [89_000, "87 KB"],
  [1_000_000, "977 KB"],
  [1_000_001, "1.0 MB"],
  [2_500_000, "2.4 MB"],
  [104_857_600, "100 MB"],
  [1_288_490_189, "1.2 GB"],
])("%j bytes read %j", (bytes, text) => expect(sizeText(bytes)).toBe(text));
