/** The short display name of an instrument, as texts and dialogs show it. */
export const shortName = (name: string) => name;
