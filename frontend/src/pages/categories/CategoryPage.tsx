/** Property, insurance or loans as a list. */
export function CategoryPage(_props: { category: "property" | "insurance" | "loan" }) {
  return null;
}
