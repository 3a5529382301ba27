/** Types of the hand-written statement PDF maker. */
export function makePdf(lines: ReadonlyArray<string | readonly string[]>, options?: { password?: string; ownerPassword?: string }): Uint8Array;
