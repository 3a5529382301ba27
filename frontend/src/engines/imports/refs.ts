/** Lasting references of imported rows: the 53-bit string hash with seed 0, in base 36. */
import { cyrb53 } from "../cyrb53";

export const cyrb53Ref = (text: string): string => cyrb53(text, 0);
