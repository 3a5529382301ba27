/** How a member is related to the family's main person, as offered by every member form. */
export const RELATIONS = [
  "Self",
  "Spouse",
  "Father",
  "Mother",
  "Son",
  "Daughter",
  "Brother",
  "Sister",
  "Grandparent",
  "Other",
] as const;

export type Relation = (typeof RELATIONS)[number];
